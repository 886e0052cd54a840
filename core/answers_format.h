// The form of the lines of the answers record "otvety.txt" (its name is in
// core/lesson_name_match.h), in code page 866. The program writes one line per finished test right after
// the journal's line, when the file is in the lesson folder; exam-journal
// reads the lines by these literal parts for its item analysis. Both take
// the form from here, so they always agree on what a line is.
//
//   date " " time "  " journal head "  ответы:" { " " item }
//   "  время вышло: " "да"|"нет" "  затрачено: " minutes ":" seconds
//   "  контрольная сумма: " checksum CR LF
//
// - date and time: when the test ended, "25.12.2026 15:30:07" (local time);
// - journal head: surname and class exactly as the journal's line has them
//   (right-aligned in 20 and 5, three spaces between), "  тема: " and the
//   section (journal_format.h);
// - an item per question asked, in the order asked: the question's number
//   in the question file (its block, counted from 1), ':', and then the
//   answer's digit with '+' (right) or '-' (wrong), or '-' alone for a
//   question not reached before the time ran out: "4:2+", "7:1-", "9:-";
// - the time the exam clock counted, in its minutes and seconds, "12:05";
// - the CRC-32 of the question file's bytes that the test read (checksum.h),
//   eight upper-case hexadecimal digits.
//
// For example (the journal head shortened):
//   25.12.2026 15:30:07  ...Иванов      9А  тема: 2  ответы: 3:2+ 1:4- 2:- ...
//   ...  время вышло: да  затрачено: 15:00  контрольная сумма: 1A2B3C4D
#pragma once

#include <cstddef>
#include <string_view>


#include "base/cp866.h"

namespace exam {

// "ДД.ММ.ГГГГ ЧЧ:ММ:СС"
inline constexpr std::size_t AnswersStampWidth = 19;
inline constexpr std::string_view AnswersStampGap = "  ";

inline constexpr auto AnswersListLabel = tui::Cp866("  ответы:");
inline constexpr char AnswersItemSeparator = ' ';
inline constexpr char AnswersBlockMark = ':';
inline constexpr char AnswersRightMark = '+';
inline constexpr char AnswersWrongMark = '-';  // after a digit: wrong; alone: not reached

inline constexpr auto AnswersTimeUpLabel = tui::Cp866("  время вышло: ");
inline constexpr auto AnswersTimeUpYes = tui::Cp866("да");
inline constexpr auto AnswersTimeUpNo = tui::Cp866("нет");
inline constexpr auto AnswersTimeUsedLabel = tui::Cp866("  затрачено: ");
inline constexpr char AnswersTimeSeparator = ':';
inline constexpr auto AnswersChecksumLabel = tui::Cp866("  контрольная сумма: ");
inline constexpr std::size_t AnswersChecksumDigits = 8;

}  // namespace exam
