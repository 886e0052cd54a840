/*
 * Turns regraded tests into a terminal table, CSV rows or an HTML page, writing each straight to
 * the caller's stream. The three writers pass every test through CellsOf, which merges the
 * journal's result, the answers record and the regrading into one set of strings, so the forms
 * agree on what a test shows. Each writer lists its titles and its cells separately, so a column
 * added or moved must change in both places, in the same order. The text and page forms also read
 * report.regrading, which must be set before they are called; the CSV form needs only the tests.
 */
#include "tools/exam-journal/regrade_report.h"

#include "tools/common/plural.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/text_table.h"

namespace examjournal {

namespace {

// The cells every form shows for a test, in the forms' order after the
// journal's name and line: surname, class, section, then old and new.
struct Cells {
    // Text, not a number, so that it can stay empty for a test the journal has no result for.
    std::string line;
    std::string ended;  // when the test ended, from its record line
    std::string surname;
    std::string className;
    int section = 0;
    int questions = 0;
    // rightNow and gradeNow stay empty for a test that was not regraded; note then holds the
    // reason.
    std::string rightThen, gradeThen, rightNow, gradeNow, note;
};

// The count must come first with a space after it: the CSV form cuts the string at its first space
// to get the bare number.
std::string OutOf(int correct, int questions) {
    return std::to_string(correct) + " из " + std::to_string(questions);
}

// The journal's result is preferred for the "then" side, since it holds the grade that was given;
// the answers record stands in only where there is no such result.
Cells CellsOf(const RegradedTest& test) {
    Cells cells;
    if (test.result != nullptr) {
        const ExamResult& result = *test.result;
        cells.line = std::to_string(result.line);
        cells.surname = result.surname;
        cells.className = result.className;
        cells.section = result.section;
        cells.questions = result.total;
        cells.rightThen = RightOutOf(result);
        cells.gradeThen = std::to_string(result.grade);
    } else {
        // Dereferenced unchecked: a test must carry a result, an exam or both.
        const AnsweredExam& exam = *test.exam;
        cells.surname = exam.surname;
        cells.className = exam.className;
        cells.section = exam.section;
        cells.questions = exam.count;
        // The line and gradeThen stay empty here, as both come only from a journal result.
        cells.rightThen = OutOf(exam.Correct(), exam.count);
    }
    // The end time is taken from the record even when the other cells came from the journal, and
    // stays empty for a test without a record.
    if (test.exam != nullptr) {
        // A carrier for the two fields EndedText reads; the rest of it is never looked at.
        ExamResult when;
        when.date = test.exam->date;
        when.second = test.exam->time;
        cells.ended = EndedText(when);
    }
    if (test.regraded) {
        // The old total is used again, so cells.questions must be filled before this point and
        // both scores share one denominator: "15 из 20" beside "16 из 20".
        cells.rightNow = OutOf(test.correct, cells.questions);
        cells.gradeNow = std::to_string(test.grade);
        if (test.GradeChanged()) cells.note = GradeChangedNote;
    } else {
        cells.note = "не пересчитан: " + NotRegradedReason(test);
    }
    return cells;
}

// "Раздел 2, контрольная сумма 1A2B3C4D, 10 тестов: vopros2.txt не изменился"
std::string VersionLine(const FileVersion& version) {
    return "Раздел " + std::to_string(version.section) + ", контрольная сумма " + ChecksumText(version.checksum) +
           ", " + tools::Counted(static_cast<std::uint64_t>(version.tests), tools::nouns::Test) + ": " +
           FileVersionText(version);
}

// With 10 tests, 8 of them regraded and 3 changed, this gives "Итого: 10 тестов; пересчитано 8, из
// них оценка изменилась у 3; не пересчитано 2." The part about changed grades is left out when
// nothing was regraded.
std::string CountsLine(const RegradeReport& report) {
    const RegradeCounts counts = CountRegraded(report);
    std::string line = "Итого: " + tools::Counted(report.tests.size(), tools::nouns::Test) + "; пересчитано " +
                       std::to_string(counts.regraded);
    if (counts.regraded > 0) line += ", из них оценка изменилась у " + std::to_string(counts.changed);
    return line + "; не пересчитано " + std::to_string(counts.notRegraded) + ".";
}

// Where no journal read has a test in its answers record.
constexpr std::string_view NoRecord =
    "В записи ответов нет ни одного теста этих журналов: пересчитать можно только тесты, пройденные, когда в "
    "папке урока был файл otvety.txt.";

constexpr std::string_view Lead =
    "Оценки пересчитаны по файлам вопросов, какие они сейчас. Журнал не изменён: исправленные оценки "
    "переносятся в классный журнал вручную.";

// The table's titles wrap (its columns of figures are narrow), so that it
// fits the width of an A4 page.
constexpr std::string_view PageStyleMore = R"(
table.regrade th { white-space: normal; }
tr.changed td { font-weight: bold; }
tr.changed td.grade-now::after { content: " ←"; }
tr.not-regraded td { color: #444; }
ul.versions { margin: 2mm 0; padding-left: 6mm; }
)";

}  // namespace

RegradeCounts CountRegraded(const RegradeReport& report) {
    RegradeCounts counts;
    for (const RegradedTest* test : report.tests) {
        // Leaving early means GradeChanged is asked only of regraded tests, so changed never
        // exceeds regraded, and regraded plus notRegraded equals the number of tests.
        if (!test->regraded) {
            ++counts.notRegraded;
            continue;
        }
        ++counts.regraded;
        if (test->GradeChanged()) ++counts.changed;
    }
    return counts;
}

void WriteRegradeText(const RegradeReport& report, std::ostream& out) {
    out << "Пересчёт оценок\n\n" << Lead << "\n\n";
    if (report.regrading->versions.empty()) out << NoRecord << "\n";
    for (const FileVersion& version : report.regrading->versions) out << VersionLine(version) << "\n";
    out << "\n";
    std::vector<Column> columns;
    // The same flag decides the first cell in the row lambda below; the two must agree or every
    // cell lands under the wrong title.
    if (report.withFile) columns.push_back({std::string(FileTitle), Align::Left});
    columns.insert(columns.end(), {{std::string(LineTitle), Align::Right},
                                   {std::string(EndedTitle), Align::Left},
                                   {std::string(SurnameTitle), Align::Left},
                                   {std::string(ClassTitle), Align::Left},
                                   {std::string(SectionTitle), Align::Right},
                                   {std::string(RightThenTitle), Align::Right},
                                   {std::string(GradeThenTitle), Align::Right},
                                   {std::string(RightNowTitle), Align::Right},
                                   {std::string(GradeNowTitle), Align::Right},
                                   {std::string(RegradeNoteTitle), Align::Left}});
    TextTable table(std::move(columns));
    const auto row = [&](const RegradedTest& test) {
        Cells cells = CellsOf(test);
        std::vector<std::string> row;
        if (report.withFile) row.emplace_back(test.file);
        row.insert(row.end(), {cells.line, cells.ended, cells.surname, cells.className, std::to_string(cells.section),
                               cells.rightThen, cells.gradeThen, cells.rightNow, cells.gradeNow, cells.note});
        return row;
    };
    // Two passes: every row goes through Fit before the titles are written, so that the columns
    // can suit the longest cell. The rows are built again for writing instead of being kept from
    // this pass.
    for (const RegradedTest* test : report.tests) table.Fit(row(*test));
    table.WriteTitles(out);
    for (const RegradedTest* test : report.tests) table.WriteRow(row(*test), out);
    out << "\n" << CountsLine(report) << "\n";
}

// Unlike the other forms, this one has no lead, versions or totals, only a header and one row per
// test. It adds the section's topic and the number of questions as columns of their own.
void WriteRegradeCsv(const RegradeReport& report, std::ostream& out) {
    WriteCsvStart(out);
    std::vector<std::string> header;
    if (report.withFile) header.emplace_back(FileTitle);
    header.insert(header.end(), {std::string(LineTitle), std::string(EndedTitle), std::string(SurnameTitle),
                                 std::string(ClassTitle),
                                 std::string(SectionTitle), "Название раздела", "Вопросов",
                                 std::string(RightThenTitle), std::string(GradeThenTitle), std::string(RightNowTitle),
                                 std::string(GradeNowTitle), std::string(RegradeNoteTitle)});
    WriteCsvRow(header, out);
    // Built once for all the rows, because its constructor converts the titles of every section.
    const SectionTitles sections;
    for (const RegradedTest* test : report.tests) {
        const Cells cells = CellsOf(*test);
        // "18 из 20" has its first space at index 2, so the first two characters, "18", are kept;
        // the total is already in its own column.
        const auto right = [](const std::string& outOf) { return outOf.substr(0, outOf.find(' ')); };
        std::vector<std::string> row;
        if (report.withFile) row.emplace_back(test->file);
        // The new score and grade remain empty fields for a test not regraded, so that they can't
        // be taken for a zero.
        row.insert(row.end(), {cells.line, cells.ended, cells.surname, cells.className, std::to_string(cells.section),
                               sections.Topic(cells.section), std::to_string(cells.questions), right(cells.rightThen),
                               cells.gradeThen, cells.rightNow.empty() ? "" : right(cells.rightNow), cells.gradeNow,
                               cells.note});
        WriteCsvRow(row, out);
    }
}

void WriteRegradeHtml(const RegradeReport& report, const PageFacts& facts, std::ostream& out) {
    const std::string journals = ListedNames(facts.journals);
    // PageStyleMore follows PageStyle() so that its rules win over earlier ones of equal
    // specificity.
    out << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Пересчёт оценок: "
        << HtmlEscaped(journals) << "</title>\n<style>" << PageStyle() << PageStyleMore
        << "</style>\n</head>\n<body>\n";
    out << "<h1>Пересчёт оценок</h1>\n<p class=\"facts\">" << (facts.journals.size() > 1 ? "Журналы: " : "Журнал: ")
        << HtmlEscaped(journals) << " · " << tools::Counted(report.tests.size(), tools::nouns::Test)
        << " · составлено " << HtmlEscaped(facts.madeAt) << "</p>\n<p>" << HtmlEscaped(Lead) << "</p>\n";
    if (report.regrading->versions.empty()) out << "<p class=\"note\">" << HtmlEscaped(NoRecord) << "</p>\n";
    if (!report.regrading->versions.empty()) {
        out << "<h2>Файлы вопросов</h2>\n<ul class=\"versions\">\n";
        for (const FileVersion& version : report.regrading->versions)
            out << "<li class=\"version\">" << HtmlEscaped(VersionLine(version)) << "</li>\n";
        out << "</ul>\n";
    }
    out << "<h2>Тесты</h2>\n<table class=\"regrade\">\n<thead><tr>";
    if (report.withFile) out << TableHeaderCell(FileTitle);
    // The titles keep the order of the cells in the loop below, and `true` is passed for the
    // columns the text form aligns right.
    out << TableHeaderCell(LineTitle, true) << TableHeaderCell(EndedTitle) << TableHeaderCell(SurnameTitle) << TableHeaderCell(ClassTitle)
        << TableHeaderCell(SectionTitle, true) << TableHeaderCell(RightThenTitle, true)
        << TableHeaderCell(GradeThenTitle, true) << TableHeaderCell(RightNowTitle, true)
        << TableHeaderCell(GradeNowTitle, true) << TableHeaderCell(RegradeNoteTitle) << "</tr></thead>\n<tbody>\n";
    for (const RegradedTest* test : report.tests) {
        const Cells cells = CellsOf(*test);
        // These class names are the ones PageStyleMore selects by: "changed" makes the row bold
        // and puts an arrow after the new grade, "not-regraded" greys it. A changed row carries
        // "regraded" as well.
        const char* kind = !test->regraded ? "not-regraded" : test->GradeChanged() ? "regraded changed" : "regraded";
        out << "<tr class=\"" << kind << "\">";
        if (report.withFile) out << TableCell(test->file);
        // The new grade's cell is written by hand because it needs the extra class grade-now,
        // which the arrow's rule looks for.
        out << TableCell(cells.line, true) << TableCell(cells.ended) << TableCell(cells.surname) << TableCell(cells.className)
            << TableCell(std::to_string(cells.section), true) << TableCell(cells.rightThen, true)
            << TableCell(cells.gradeThen, true) << TableCell(cells.rightNow, true)
            << "<td class=\"number grade-now\">" << HtmlEscaped(cells.gradeNow) << "</td>" << TableCell(cells.note)
            << "</tr>\n";
    }
    out << "</tbody>\n</table>\n<p class=\"counts\">" << HtmlEscaped(CountsLine(report)) << "</p>\n</body>\n</html>\n";
}

}  // namespace examjournal
