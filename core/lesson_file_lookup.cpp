// Finding a lesson file whose name is in another case (files from DOS disks).
#include "core/lesson_file_lookup.h"

#include <string>

#include "tui/program_exit.h"

namespace exam {

LessonFileName FindLessonFile(std::string_view name) {
    const NameMatches found = MatchLessonName(".", name);
    const LessonFileName taken = TakenName(found, name);
    for (std::size_t i = FirstUnread(found); i < found.count; ++i) {
        tui::NoteOnLeaving(std::string(found.names[i].View()) + ": не читается, взят файл " + std::string(taken.View()));
    }
    return taken;
}

}  // namespace exam
