// What the answers record of a journal tells of its tests: which ran out of
// time, and when each ended. The record has a line for each journal line written while it was
// there, in the same order, and none for the lines before it; so the two
// are matched from the end, test by test of one student, class, section
// and score.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

// The lines of one journal paired with the lines of its record: for each
// result the index in `exams` of its record line, nothing where the record
// does not have it. Every line is paired at most once.
std::vector<std::optional<std::size_t>> PairWithRecord(std::span<const ExamResult> results,
                                                       std::span<const AnsweredExam> exams);

// Marks each result of one journal that the record's `exams` have: its
// time-out and the day and second it ended.
void MarkTimeUp(std::vector<ExamResult>::iterator first, std::vector<ExamResult>::iterator last,
                std::span<const AnsweredExam> exams);

// Whether any result was found in a record: the forms then show the
// columns of the time-outs and the dates.
bool AnyTimeKnown(const std::vector<ExamResult>& results);

}  // namespace examjournal
