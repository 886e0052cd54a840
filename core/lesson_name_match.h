// Matching a lesson file's name in a folder, ignoring case: a folder copied
// from a DOS disk holds VOPROS2.TXT and BALL.TXT where the program asks for
// vopros2.txt and ball.txt. The program and exam-check take the same file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tui/text.h"

namespace exam {

using LessonFileName = tui::Text<32>;

// The names of a folder that match `name` ignoring case, in byte order, in a
// small table: more than a few are a folder nobody means to use.
struct NameMatches {
    static constexpr std::size_t Capacity = 8;
    std::array<LessonFileName, Capacity> names{};  // the others, not `name` itself
    std::size_t count = 0;
    bool exact = false;  // `name` itself is there
};

// A folder that cannot be listed matches nothing.
NameMatches MatchLessonName(const char* folder, std::string_view name);

// The name taken: `name` itself when it is there or nothing matches it,
// otherwise the first match.
LessonFileName TakenName(const NameMatches& matches, std::string_view name);

// The matches that are not taken, to be named to the teacher: from this index on.
inline std::size_t FirstUnread(const NameMatches& matches) { return matches.exact ? 0 : 1; }

}  // namespace exam
