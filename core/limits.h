// The fixed sizes of a test and of its files: the sections with their
// question counts, how much of a question file a test can hold, and the
// end-of-file mark. The
// program, its loader and the exam-check tool all take them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tui/one_based.h"

namespace exam {

inline constexpr std::int16_t SectionCount = 7;
inline constexpr std::size_t MaxQuestions = 20;

// Questions asked in each section, 1 to 7.
inline constexpr tui::OneBased<std::int16_t, SectionCount> SectionQuestionCount{{20, 10, 10, 10, 10, 20, 10}};

inline constexpr std::size_t ReadLineLength = 255;   // characters read of a line
inline constexpr std::size_t StoredLineLength = 70;  // characters kept of a line
inline constexpr std::size_t MaxBlockLines = 17;     // 16 text lines and the terminator

// A byte 0x1A marks the end of a text file's data, in question files and in
// the journal alike: it and everything after it are not part of the text.
inline constexpr char EndOfFileMark = 0x1A;

}  // namespace exam
