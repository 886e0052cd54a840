/*
 * Lays out the results and the summary as aligned text. Both tables follow one pattern: a list of
 * columns, a lambda that makes the cells of a row, a pass that fits the widths and a pass that
 * writes. The columns and the cells are built apart, so a column added, moved or made conditional
 * in one place must be changed alike in the other. The time columns appear only when some test was
 * found in an answers record.
 */
#include "tools/exam-journal/text_report.h"

#include <sstream>

#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/text_table.h"
#include "tools/exam-journal/time_up.h"

namespace examjournal {

void WriteResultsTable(const std::vector<ExamResult>& results, bool withFile, std::ostream& out) {
    // Known only from an answers record; without one the table is as it was.
    const bool timeKnown = AnyTimeKnown(results);
    // The order here must be that of cellsOf below, with the same conditions on `withFile` and
    // `timeKnown`; a mismatch would put values under the wrong titles.
    std::vector<Column> columns;
    if (withFile) columns.push_back({std::string(FileTitle), Align::Left});
    columns.push_back({std::string(LineTitle), Align::Right});
    if (timeKnown) columns.push_back({std::string(EndedTitle), Align::Left});
    columns.insert(columns.end(), {
                                      {std::string(SurnameTitle), Align::Left},
                                      {std::string(ClassTitle), Align::Left},
                                      {std::string(SectionTitle), Align::Left},
                                      {std::string(RightTitle), Align::Right},
                                      {std::string(PercentTitle), Align::Right},
                                      {std::string(GradeTitle), Align::Right},
                                  });
    if (timeKnown) columns.push_back({std::string(TimeUpTitle), Align::Left});
    TextTable table(std::move(columns));
    // Made once before the loops, as every row asks for a section name, and twice at that.
    const SectionTitles sections;
    std::vector<std::string> cells;
    // Returns a reference to the one shared `cells`, which the next call overwrites; each row must
    // be used before the next is asked for.
    const auto cellsOf = [&](const ExamResult& result) -> const std::vector<std::string>& {
        cells.clear();
        if (withFile) cells.emplace_back(result.file);
        cells.push_back(std::to_string(result.line));
        if (timeKnown) cells.push_back(EndedText(result));
        cells.insert(cells.end(), {std::string(result.surname),
                                   std::string(result.className), sections.Name(result.section), RightOutOf(result),
                                   std::to_string(result.Percent()) + "%", std::to_string(result.grade)});
        // An empty cell stands both for a test that ended in time and for one the record does not
        // have; the date column tells them apart.
        if (timeKnown) cells.emplace_back(result.time == ExamResult::Time::RanOut ? TimeRanOut : "");
        return cells;
    };
    // Every row is fitted before the titles are written, since the last row may still widen a
    // column.
    for (const ExamResult& result : results) table.Fit(cellsOf(result));
    table.WriteTitles(out);
    for (const ExamResult& result : results) table.WriteRow(cellsOf(result), out);
}

std::string ResultsTable(const std::vector<ExamResult>& results, bool withFile) {
    std::ostringstream out;
    WriteResultsTable(results, withFile, out);
    // The rvalue form of str() hands over the stream's text without copying it.
    return std::move(out).str();
}

std::string RetakeLine(const Retake& retake) {
    std::string line = retake.surname + ", " + retake.className + ", раздел " + std::to_string(retake.section) + ":";
    // The first grade follows the colon after a space, the later ones after a comma: grades 3 and
    // 4 give ": 3, 4".
    for (std::size_t i = 0; i < retake.grades.size(); ++i)
        line += (i == 0 ? " " : ", ") + std::to_string(retake.grades[i]);
    return line;
}

std::string SummaryText(const Summary& summary) {
    std::vector<Column> columns = {
        {std::string(ClassTitle), Align::Left}, {std::string(SectionTitle), Align::Left},
        {std::string(TestsTitle), Align::Right},
    };
    // Best grade first, as in the loop over the same range in cellsOf; the two must run the same
    // way.
    for (int grade = HighestGrade; grade >= LowestGrade; --grade) columns.push_back({GradeName(grade), Align::Right});
    columns.push_back({std::string(MeanGradeTitle), Align::Right});
    columns.push_back({std::string(MeanRightTitle), Align::Right});
    const bool timeKnown = TimeKnown(summary);
    if (timeKnown) columns.push_back({std::string(TimeUpTitle), Align::Right});
    TextTable table(std::move(columns));
    // Returns a new vector each time, unlike the lambda of the results table, so a row may outlive
    // the next call.
    const auto cellsOf = [&](const GroupSummary& group) {
        std::vector<std::string> cells = {group.className, SectionName(group.section), std::to_string(group.tests)};
        for (int grade = HighestGrade; grade >= LowestGrade; --grade)
            cells.push_back(std::to_string(group.grades[grade]));
        cells.push_back(DecimalComma(group.meanGrade));
        cells.push_back(PercentOf(group.meanShare));
        if (timeKnown) cells.push_back(std::to_string(group.timeUp));
        return cells;
    };
    for (const GroupSummary& group : summary.groups) table.Fit(cellsOf(group));
    // The table is written to a stream of its own and then joined to the heading and the retakes
    // in one string.
    std::ostringstream rows;
    table.WriteTitles(rows);
    for (const GroupSummary& group : summary.groups) table.WriteRow(cellsOf(group), rows);
    std::string out = "Итоги по классам и разделам\n\n" + std::move(rows).str();
    if (summary.retakes.empty()) {
        out += "\nПересдач нет: каждый ученик прошёл каждый раздел один раз.\n";
        return out;
    }
    out += "\nПересдачи (раздел пройден больше одного раза; оценки по порядку):\n";
    for (const Retake& retake : summary.retakes) out += "  " + RetakeLine(retake) + "\n";
    return out;
}

}  // namespace examjournal
