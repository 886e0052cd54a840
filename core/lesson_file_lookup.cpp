// Finding a lesson file whose name is in another case (files from DOS disks).
#include "core/lesson_file_lookup.h"

#include "tui/program_exit.h"

namespace exam {

LessonFileName FindLessonFile(std::string_view name) {
    const NameMatches found = MatchLessonName(".", name);
    const LessonFileName taken = TakenName(found, name);
    for (std::size_t i = FirstUnread(found); i < found.count; ++i) {
        tui::Text<128> note;
        note.Append(found.names[i]);
        note.Append(": не читается, взят файл ");
        note.Append(taken);
        tui::NoteOnLeaving(note);
    }
    return taken;
}

}  // namespace exam
