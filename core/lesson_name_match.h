// The names of a lesson's files, and matching them in a folder ignoring case:
// a folder copied from a DOS disk holds VOPROS2.TXT and BALL.TXT where the
// program asks for vopros2.txt and ball.txt. The program and the tools take
// the same names and the same file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/limits.h"
#include "base/text.h"

namespace exam {

using LessonFileName = tui::Text<32>;

// The journal's file in the lesson folder.
inline constexpr std::string_view JournalName = "ball.txt";

// The answers record's file (core/answers_format.h): written only when it is there.
inline constexpr std::string_view AnswersName = "otvety.txt";

// The folder of pending results beside the journal (core/pending.h): each
// finished test's lines stand there in a file of their own until they are
// merged into the journal and the answers record.
inline constexpr std::string_view PendingFolderName = "ball.d";

// The question file of section N is "vopros<N>.txt", for N from 1 to
// SectionCount; "vopros*.txt" is the shell's word for all of them.
inline constexpr std::string_view QuestionFilesPattern = "vopros*.txt";
inline constexpr std::string_view QuestionFilePrefix = QuestionFilesPattern.substr(0, QuestionFilesPattern.find('*'));
inline constexpr std::string_view QuestionFileSuffix = QuestionFilesPattern.substr(QuestionFilesPattern.find('*') + 1);

constexpr LessonFileName QuestionFileName(std::size_t section) {
    LessonFileName name(QuestionFilePrefix);
    name.Append(tui::Decimal(section));
    name.Append(QuestionFileSuffix);
    return name;
}

// All the question files' names as texts write them: "vopros1.txt … vopros7.txt".
inline constexpr tui::Text<2 * LessonFileName::MaxSize()> QuestionFileNames = [] {
    tui::Text<2 * LessonFileName::MaxSize()> names(QuestionFileName(1));
    names.Append(" … ");
    names.Append(QuestionFileName(static_cast<std::size_t>(SectionCount)));
    return names;
}();

// The section whose question file `name` is (exactly, in lower case), or nothing.
std::optional<std::size_t> SectionOfQuestionFile(std::string_view name);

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
