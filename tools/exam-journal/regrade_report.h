// The regrading in the report's three forms: a table for the terminal, a
// CSV file and a web page. Each shows, per test, the score and grade the
// journal has beside the ones the question files give now, and why a test
// was not regraded; the terminal and the page first say, per version of a
// question file, what regrading found in it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/regrade.h"

namespace examjournal {

// The tests of `regrading` the report shows (selected), with its versions.
struct RegradeReport {
    const Regrading* regrading = nullptr;
    std::vector<const RegradedTest*> tests;
    bool withFile = false;  // several journals: the journal's name on every row
};

// How many tests were regraded, how many of them changed grade, how many were not.
struct RegradeCounts {
    std::size_t regraded = 0;
    std::size_t changed = 0;
    std::size_t notRegraded = 0;
};
RegradeCounts CountRegraded(const RegradeReport& report);

void WriteRegradeText(const RegradeReport& report, std::ostream& out);
void WriteRegradeCsv(const RegradeReport& report, std::ostream& out);
void WriteRegradeHtml(const RegradeReport& report, const PageFacts& facts, std::ostream& out);

// Column titles.
inline constexpr std::string_view RightThenTitle = "Верно было";
inline constexpr std::string_view GradeThenTitle = "Оценка была";
inline constexpr std::string_view RightNowTitle = "Верно стало";
inline constexpr std::string_view GradeNowTitle = "Оценка стала";
inline constexpr std::string_view RegradeNoteTitle = "Примечание";
inline constexpr std::string_view GradeChangedNote = "оценка изменилась";

}  // namespace examjournal
