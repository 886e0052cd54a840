// The form of the journal's lines (its name is in core/lesson_name_match.h): the field widths and the
// literal parts, in code page 866. The journal writes lines with them and exam-journal reads lines
// by them, so both always agree on what a line is.
//
//   surname (right-aligned in 20) "   " class (right-aligned in 5)
//   "  тема: " section "  правильно " right answers (right-aligned in 3)
//   " ,,балл: " grade CR LF
//
// A surname or class longer than its width is written whole and moves the
// rest of the line to the right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/cp866.h"
#include "base/text.h"

namespace exam {

inline constexpr std::size_t JournalSurnameWidth = 20;
inline constexpr std::size_t JournalClassWidth = 5;
inline constexpr std::size_t JournalCorrectWidth = 3;

inline constexpr auto JournalClassGap = tui::Cp866("   ");
inline constexpr auto JournalSectionLabel = tui::Cp866("  тема: ");
inline constexpr auto JournalCorrectLabel = tui::Cp866("  правильно ");
inline constexpr auto JournalGradeLabel = tui::Cp866(" ,,балл: ");
inline constexpr std::string_view JournalLineEnd = "\r\n";

// Spaces on the left up to `width`; a longer text is written whole. `Out`
// is a tui::Text.
template <typename Out>
void AppendRightAligned(Out& out, std::string_view text, std::size_t width) {
    for (std::size_t n = text.size(); n < width; ++n) out.Append(" ");
    out.Append(text);
}

// Fields 1 to 5, the head of a line: surname, class and section. The answers
// record begins its lines with the same head.
template <typename Out>
void AppendJournalHead(Out& out, std::string_view surname, std::string_view className, std::int16_t section) {
    AppendRightAligned(out, surname, JournalSurnameWidth);
    out.Append(JournalClassGap);
    AppendRightAligned(out, className, JournalClassWidth);
    out.Append(JournalSectionLabel);
    out.Append(tui::Decimal(section));
}

}  // namespace exam
