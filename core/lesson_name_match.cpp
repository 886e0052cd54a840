/*
 * Scans a folder for names equal to a wanted one but for ASCII case, then picks which to use.
 * MatchLessonName fills a NameMatches, and TakenName decides from that table alone, without
 * reading the folder again. SectionOfQuestionFile works apart from them, on the name only.
 */
#include "core/lesson_name_match.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <span>

#include "core/limits.h"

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

}  // namespace

std::optional<std::size_t> SectionOfQuestionFile(std::string_view name) {
    for (std::size_t section = 1; section <= static_cast<std::size_t>(SectionCount); ++section)
        if (name == QuestionFileName(section).View()) return section;
    return std::nullopt;
}

NameMatches MatchLessonName(const char* folder, std::string_view name) {
    NameMatches found;
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder));
    if (!listing) return found;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view entryName = entry->d_name;
        if (!SameIgnoringCase(entryName, name)) continue;
        if (entryName == name) {
            found.exact = true;
            // Kept out of `names`, so FirstUnread can start at 0 when `exact` is set.
            continue;
        }
        if (found.count < NameMatches::Capacity) found.names[found.count++].Assign(entryName);
    }
    // readdir promises no order; sorting makes names[0] a repeatable choice: of BALL.TXT and
    // Ball.txt, BALL.TXT comes first, since 'A' is below 'a'.
    std::ranges::sort(std::span(found.names).first(found.count), {}, &LessonFileName::View);
    return found;
}

LessonFileName TakenName(const NameMatches& matches, std::string_view name) {
    // The count test also keeps an unfilled names[0] from being taken.
    return LessonFileName(matches.exact || matches.count == 0 ? name : matches.names[0].View());
}

}  // namespace exam
