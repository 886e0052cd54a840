// One sheet for the teacher's own spreadsheet of a class: a CSV file of the
// tests of the answers record, one row per test (surname, class, section,
// when it ended, the score) and one column per question of the section's
// file, in the file's order whatever order the test asked them in: «верно»,
// «неверно: 3» with the option chosen, or «не дошёл». Rows by class, then
// surname, then time.
#pragma once

#include <ostream>
#include <vector>

#include "tools/exam-journal/answers_lines.h"

namespace examjournal {

void WriteClassSheetCsv(const std::vector<AnsweredExam>& exams, std::ostream& out);

}  // namespace examjournal
