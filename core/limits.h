// The fixed sizes of a test and of its files: the sections with their
// question counts, how much of a question file a test can hold, and the
// end-of-file mark. The
// program, its loader and the exam-check tool all take them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/one_based.h"

namespace exam {

inline constexpr std::int16_t SectionCount = 7;
inline constexpr std::int16_t AnswerCount = 5;  // answers offered for each question, 1 to 5
inline constexpr std::size_t MaxQuestions = 20;

// Questions asked in each section, 1 to 7.
inline constexpr tui::OneBased<std::int16_t, SectionCount> SectionQuestionCount{{20, 10, 10, 10, 10, 20, 10}};

inline constexpr std::size_t ReadLineLength = 255;   // characters read of a line
inline constexpr std::size_t StoredLineLength = 70;  // characters kept of a line
inline constexpr std::size_t PanelLineWidth = 68;    // characters of a line inside the question panel
inline constexpr std::size_t MaxTextLines = 16;      // text lines of a question
inline constexpr std::size_t MaxBlockLines = MaxTextLines + 1;  // the text lines and the terminator

// A byte 0x1A marks the end of a text file's data, in question files and in
// the journal alike: it and everything after it are not part of the text.
inline constexpr char EndOfFileMark = 0x1A;

}  // namespace exam
