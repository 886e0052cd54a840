// Question bank files vopros1.txt to vopros7.txt, and the table that holds
// the questions of one test in their shuffled slots.
//
// A file is a sequence of blocks: text lines, then a terminator line that
// begins with '#' and whose second character is the right answer's digit.
//
// Failures follow one rule: a file operation is tested where it is made, and
// a failure stops the program there. The open and the close are each one
// step of the test driver, which tests their outcome at once and stops at
// its own place for the step; the loader gives the outcome back rather than
// stopping so the driver can. The line reads are the loader's own, many
// to a block, each with its own place and, for a block the table cannot
// hold, a line for the teacher: the loader tests each and stops there itself,
// since by the time Load returned the place and the line would be lost.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bank_reader.h"
#include "core/exam_state.h"
#include "core/file_outcome.h"
#include "core/limits.h"
#include "base/one_based.h"
#include "base/text.h"

namespace exam {

using QuestionLine = tui::Text<StoredLineLength>;

struct QuestionBankTable {
    // QuestionText[line][slot]: the lines of each slot's block, terminator last.
    tui::OneBased<tui::OneBased<QuestionLine, MaxQuestions>, MaxBlockLines> QuestionText{};
    // Number of stored lines of the slot plus one; read and set it through
    // the functions below, which keep the one.
    tui::OneBased<std::int16_t, MaxQuestions> LineCount{};
};

extern QuestionBankTable QuestionBank;

// The LineCount of a slot that holds `stored` lines, terminator included.
constexpr std::int16_t LineCountFor(std::size_t stored) { return static_cast<std::int16_t>(stored + 1); }
// The lines stored for the slot, terminator included; below 1 for an empty slot.
inline std::int16_t StoredLineCount(std::int16_t slot) {
    return static_cast<std::int16_t>(QuestionBank.LineCount[static_cast<std::size_t>(slot)] - 1);
}
// The slot's text lines, the terminator not counted.
inline std::int16_t TextLineCount(std::int16_t slot) { return static_cast<std::int16_t>(StoredLineCount(slot) - 1); }

// Opens vopros<section>.txt for reading. An error names the file as it
// was tried (VOPROS2.TXT from a DOS disk as well).
FileOutcome OpenQuestionBank(std::int16_t section);

// The CRC-32 of the bytes of the file the loaded blocks were read from: the
// file as this test read it, for the answers record.
std::uint32_t QuestionBankChecksum();

// Reads `count` blocks; the i-th goes into slot order[i]. A failed read, or a
// block the table cannot hold, stops the program with a run-time error.
void LoadQuestionBank(std::int16_t count, const OrderTable& order);

// True when `answer` (1 to 5) is the right answer of the slot's question.
bool IsRightAnswer(std::int16_t slot, std::int16_t answer);

// Closes the file.
FileOutcome CloseQuestionBank();

// Closes the file if open and empties the table, as at program start (for tests).
void ResetQuestionBank();

}  // namespace exam
