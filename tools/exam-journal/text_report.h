// The report as text for the terminal (UTF-8): the table of tests, and the
// summary with the retakes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/summary.h"

namespace examjournal {

// One row per test in the given order. `withFile` adds the journal's name
// in front, for reports over several journals.
void WriteResultsTable(const std::vector<ExamResult>& results, bool withFile, std::ostream& out);
std::string ResultsTable(const std::vector<ExamResult>& results, bool withFile);

std::string SummaryText(const Summary& summary);

// "Иванов, 9А, раздел 1: 3, 4, 5"
std::string RetakeLine(const Retake& retake);

}  // namespace examjournal
