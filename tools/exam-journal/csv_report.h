// The tests as a CSV file for a spreadsheet: UTF-8 with a byte-order mark,
// ';' between fields and CR LF line ends, as a spreadsheet in a Russian
// locale opens it with a double click. A header row, then one row per test.
// No header holds a separator: the file reads the same split on ';' alone
// or on ',' and ';' both, as LibreOffice's import dialog does by default.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

void WriteResultsCsv(const std::vector<ExamResult>& results, bool withFile, std::ostream& out);
std::string ResultsCsv(const std::vector<ExamResult>& results, bool withFile);

// The item analysis: one row per question of each section's file version.
void WriteQuestionsCsv(const std::vector<SectionAnalysis>& analyses, std::ostream& out);

// For the CSV files made elsewhere: the byte-order mark that starts a
// file, and one row of text fields with its end.
void WriteCsvStart(std::ostream& out);
void WriteCsvRow(const std::vector<std::string>& fields, std::ostream& out);

// One field: quoted when it holds ';', ',', '"' or a line end (a
// spreadsheet may split on either separator), and kept from
// being taken for a formula when it starts with '=', '+', '-' or '@'.
std::string CsvField(std::string_view text);

}  // namespace examjournal
