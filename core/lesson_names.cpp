// Finding a lesson file whose name is in another case (files from DOS disks).
#include "core/lesson_names.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "tui/program_exit.h"

namespace exam {

namespace {

constexpr char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

static_assert(SameIgnoringCase("VOPROS2.TXT", "vopros2.txt") && !SameIgnoringCase("vopros2.txt", "vopros3.txt"));

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// Every name of the current folder that matches `name` ignoring case, in a
// small table: more than a few are a folder nobody means to use.
struct Matches {
    static constexpr std::size_t Capacity = 8;
    std::array<LessonFileName, Capacity> names{};
    std::size_t count = 0;
    bool exact = false;
};

Matches MatchingNames(std::string_view name) {
    Matches found;
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir("."));
    if (!folder) return found;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view entryName = entry->d_name;
        if (!SameIgnoringCase(entryName, name)) continue;
        if (entryName == name) {
            found.exact = true;
            continue;
        }
        if (found.count < Matches::Capacity) found.names[found.count++].Assign(entryName);
    }
    std::ranges::sort(std::span(found.names).first(found.count), {}, &LessonFileName::View);
    return found;
}

}  // namespace

LessonFileName FindLessonFile(std::string_view name) {
    const Matches found = MatchingNames(name);
    const LessonFileName taken(found.exact || found.count == 0 ? name : found.names[0].View());
    const std::size_t firstUnread = found.exact ? 0 : 1;
    for (std::size_t i = firstUnread; i < found.count; ++i) {
        tui::Text<128> note;
        note.Append(found.names[i]);
        note.Append(": не читается, взят файл ");
        note.Append(taken);
        tui::NoteOnLeaving(note);
    }
    return taken;
}

}  // namespace exam
