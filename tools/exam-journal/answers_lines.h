// Reading the answers record otvety.txt: each line taken apart by its
// literal parts (core/answers_format.h), from the right as the journal's, so
// that surnames and classes of any length and content come out right. A
// test is kept compactly as the journal's are: a few numbers, its answers in
// a small fixed table, and views of its surname and class in the record's
// own text store, so that a year's record takes about as much memory again
// as its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

// One asked question as the record has it.
struct RecordedAnswer {
    std::uint8_t block = 0;   // the question's number in the question file, from 1
    std::uint8_t answer = 0;  // 1 to 5; 0: not reached
    bool right = false;
};

// One finished test, as one line of the record keeps it.
struct AnsweredExam : ExamHead {
    int line = 0;               // its line number in the record, from 1
    std::uint32_t date = 0;     // the day it ended, as YYYYMMDD
    std::uint32_t time = 0;     // and the second of that day
    std::uint8_t count = 0;     // questions asked: the section's number
    std::array<RecordedAnswer, exam::MaxQuestions> answers{};  // in the order asked
    bool timeUp = false;
    std::uint16_t minutes = 0;  // the time the exam clock counted
    std::uint8_t seconds = 0;
    std::uint32_t checksum = 0; // of the question file as the test read it

    int Correct() const;
    // "25.12.2026 15:30:07"
    std::string Stamp() const;
};

struct RecordContents {
    TextStore texts;  // what the tests view
    std::vector<AnsweredExam> exams;
    std::vector<BadLine> badLines;  // the first NamedBadLines of them
    std::size_t badLineCount = 0;   // all of them
};

// Lines end in CR LF or LF and are split as the journal's (ForEachStoredLine).
RecordContents ReadRecord(std::string_view bytes);

// Whether a stored line is a line of the record.
bool IsRecordLine(std::string_view line);

// "1A2B3C4D"
std::string ChecksumText(std::uint32_t checksum);

}  // namespace examjournal
