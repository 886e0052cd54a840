#include "tools/exam-journal/html_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "tools/common/plural.h"
#include "tools/exam-journal/questions_report.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_report.h"
#include "tools/exam-journal/time_up.h"

namespace examjournal {

namespace {

constexpr std::string_view Style = R"(
@page { size: A4 portrait; margin: 14mm 12mm; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 10pt;
       color: #000; background: #fff; max-width: 186mm; margin: 8mm auto; }
h1 { font-size: 16pt; margin: 0 0 2mm; }
h2 { font-size: 13pt; margin: 7mm 0 2mm; break-after: avoid; page-break-after: avoid; }
p.facts { margin: 0 0 4mm; color: #333; }
table { border-collapse: collapse; width: 100%; font-size: 9pt; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th, td { border: 0.5pt solid #777; padding: 0.8mm 1.6mm; text-align: left; vertical-align: top; }
th { background: #e4e4e4; }
td.number, th.number { text-align: right; }
td.number { white-space: nowrap; }
ul.retakes { margin: 2mm 0; padding-left: 6mm; }
div.charts { display: flex; flex-wrap: wrap; gap: 4mm 8mm; }
figure.chart { margin: 0; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-weight: bold; margin-bottom: 1mm; }
svg text { font-family: inherit; font-size: 11px; fill: #000; }
rect.bar.grade-5 { fill: #2e7d32; }
rect.bar.grade-4 { fill: #1565c0; }
rect.bar.grade-3 { fill: #ef8f00; }
rect.bar.grade-2 { fill: #c62828; }
line.axis { stroke: #000; stroke-width: 1; }
table.questions { font-size: 8pt; }
table.questions th, table.questions td { padding: 0.6mm 1mm; }
tbody.question { break-inside: avoid; page-break-inside: avoid; }
tr.text td { border-top: none; color: #222; }
td.options { padding-top: 0; padding-bottom: 0; }
td.upper { white-space: nowrap; }
rect.slot { fill: none; stroke: #9e9e9e; stroke-width: 0.75; }
rect.option { fill: #9e9e9e; }
rect.option.key { fill: #2e7d32; }
svg text.count, svg text.number { font-size: 9px; }
svg text.number.key { font-weight: bold; fill: #2e7d32; }
tr.flagged td.flags { font-weight: bold; color: #b71c1c; }
tr.few td.flags { font-style: italic; color: #666; }
p.note { color: #b71c1c; }
)";

// The chart: one bar per grade, 2 to 5 from the left, its height in
// proportion to the count, the tallest BarRoom high.
constexpr int ChartWidth = 240;
constexpr int ChartHeight = 150;
// SVG's y runs downward, so bars stand on this line and reach up from it. The tallest starts at
// 122 − 96 = 26 with its count at 22, and the grade names sit at 138, still inside the height of
// 150.
constexpr int Baseline = 122;
constexpr int BarRoom = 96;
constexpr int BarWidth = 36;
// With four grades the last bar starts at 24 + 52 × 3 = 180 and ends at 216, inside the axis,
// which runs from 16 to 232.
constexpr int BarStep = 52;
constexpr int FirstBar = 24;

// One decimal place for SVG coordinates, so 18.5 gives "18.5". SVG wants a point there, and
// snprintf takes the decimal sign from the C locale, so this relies on a numeric locale that uses
// a point.
std::string Number(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f", value);
    return text.data();
}

// Escapes its text, so callers pass it plain: markup handed in here would show on the page as
// visible tags. That is why the cell with the option bars is put together by hand.
std::string Cell(std::string_view text, bool number = false) {
    return std::string(number ? "<td class=\"number\">" : "<td>") + HtmlEscaped(text) + "</td>";
}

// Takes the same flag as Cell. A column's header and its cells must agree on it, or one is aligned
// right and the other left.
std::string HeaderCell(std::string_view text, bool number = false) {
    return std::string(number ? "<th class=\"number\">" : "<th>") + HtmlEscaped(text) + "</th>";
}

void WriteResultsSection(const std::vector<ExamResult>& results, bool withFile, std::ostream& out) {
    // Known only from an answers record, as in the table on the terminal.
    const bool timeKnown = AnyTimeKnown(results);
    std::string head = "<h2>Тесты</h2>\n<table class=\"results\">\n<thead><tr>";
    if (withFile) head += HeaderCell(FileTitle);
    head += HeaderCell(LineTitle, true);
    if (timeKnown) head += HeaderCell(EndedTitle);
    head += HeaderCell(SurnameTitle) + HeaderCell(ClassTitle) +
            HeaderCell(SectionTitle) + HeaderCell(RightTitle, true) + HeaderCell(PercentTitle, true) +
            HeaderCell(GradeTitle, true);
    if (timeKnown) head += HeaderCell(TimeUpTitle);
    out << head << "</tr></thead>\n<tbody>\n";
    const SectionTitles sections;
    for (const ExamResult& result : results) {
        std::string row = "<tr class=\"result\">";
        if (withFile) row += Cell(result.file);
        row += Cell(std::to_string(result.line), true);
        if (timeKnown) row += "<td class=\"ended\">" + HtmlEscaped(EndedText(result)) + "</td>";
        row += Cell(result.surname) + Cell(result.className) +
               Cell(sections.Name(result.section)) + Cell(RightOutOf(result), true) +
               Cell(std::to_string(result.Percent()) + "%", true) + Cell(std::to_string(result.grade), true);
        if (timeKnown) row += Cell(result.time == ExamResult::Time::RanOut ? TimeRanOut : "");
        row += "</tr>\n";
        out << row;
    }
    out << "</tbody>\n</table>\n";
}

std::string SummarySection(const Summary& summary) {
    std::string out = "<h2>Итоги по классам и разделам</h2>\n<table class=\"summary\">\n<thead><tr>";
    out += HeaderCell(ClassTitle) + HeaderCell(SectionTitle) + HeaderCell(TestsTitle, true);
    for (int grade = HighestGrade; grade >= LowestGrade; --grade) out += HeaderCell(GradeName(grade), true);
    out += HeaderCell(MeanGradeTitle, true) + HeaderCell(MeanRightTitle, true);
    const bool timeKnown = TimeKnown(summary);
    if (timeKnown) out += HeaderCell(TimeUpTitle, true);
    out += "</tr></thead>\n<tbody>\n";
    for (const GroupSummary& group : summary.groups) {
        out += "<tr class=\"group\">" + Cell(group.className) + Cell(SectionName(group.section)) +
               Cell(std::to_string(group.tests), true);
        for (int grade = HighestGrade; grade >= LowestGrade; --grade)
            out += Cell(std::to_string(group.grades[grade]), true);
        out += Cell(DecimalComma(group.meanGrade), true) + Cell(PercentOf(group.meanShare), true);
        if (timeKnown) out += Cell(std::to_string(group.timeUp), true);
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    if (summary.retakes.empty()) return out + "<p>Пересдач нет: каждый ученик прошёл каждый раздел один раз.</p>\n";
    out += "<h2>Пересдачи</h2>\n<p>Раздел пройден больше одного раза; оценки по порядку.</p>\n<ul class=\"retakes\">\n";
    for (const Retake& retake : summary.retakes)
        out += "<li class=\"retake\">" + HtmlEscaped(RetakeLine(retake)) + "</li>\n";
    return out + "</ul>\n";
}

// Heights are relative to the tallest bar of the same class, so charts of two classes compare in
// shape and not in size. Counts of 2, 6, 12 and 4 give heights of 16, 48, 96 and 32.
std::string Chart(const ClassGrades& grades) {
    // Starts at 1 rather than 0, so a class without any grades draws flat bars instead of dividing
    // by zero.
    int most = 1;
    for (int grade = LowestGrade; grade <= HighestGrade; ++grade) most = std::max(most, grades.grades[grade]);
    const std::string tests = tools::Counted(static_cast<std::uint64_t>(grades.grades.Total()), tools::nouns::Test);
    const std::string label = "Оценки, " + grades.className + ": " + tests;
    // The class name goes into an attribute as well as the caption, so its quotes must be escaped
    // too, which HtmlEscaped does.
    std::string out = "<figure class=\"chart\" data-class=\"" + HtmlEscaped(grades.className) + "\">\n<figcaption>" +
                      HtmlEscaped(grades.className) + " — " + tests +
                      "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(ChartWidth) + "\" height=\"" + std::to_string(ChartHeight) + "\" viewBox=\"0 0 " +
                      std::to_string(ChartWidth) + " " + std::to_string(ChartHeight) +
                      "\" role=\"img\" aria-label=\"" + HtmlEscaped(label) + "\">\n";
    for (int grade = LowestGrade; grade <= HighestGrade; ++grade) {
        const int count = grades.grades[grade];
        const double height = static_cast<double>(BarRoom) * count / most;
        // Grade 4 is two steps from the lowest: x = 24 + 52 × 2 = 128, and its texts are centred
        // on 146.
        const int x = FirstBar + BarStep * (grade - LowestGrade);
        const int middle = x + BarWidth / 2;
        out += "<rect class=\"bar grade-" + std::to_string(grade) + "\" data-grade=\"" + std::to_string(grade) +
               "\" data-count=\"" + std::to_string(count) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
               Number(Baseline - height) + "\" width=\"" + std::to_string(BarWidth) + "\" height=\"" +
               Number(height) + "\"/>\n";
        // The count stands 4 above the top of its bar; a grade nobody got still shows a 0, at y
        // 118.
        out += "<text x=\"" + std::to_string(middle) + "\" y=\"" + Number(Baseline - height - 4) +
               "\" text-anchor=\"middle\">" + std::to_string(count) + "</text>\n";
        out += "<text x=\"" + std::to_string(middle) + "\" y=\"" + std::to_string(Baseline + 16) +
               "\" text-anchor=\"middle\">" + HtmlEscaped(GradeName(grade)) + "</text>\n";
    }
    out += "<line class=\"axis\" x1=\"" + std::to_string(FirstBar - 8) + "\" y1=\"" + std::to_string(Baseline) +
           "\" x2=\"" + std::to_string(ChartWidth - 8) + "\" y2=\"" + std::to_string(Baseline) + "\"/>\n";
    return out + "</svg>\n</figure>\n";
}

// The options of one question, to be read on paper as on the screen: a bar
// each, 1 to 5 from the left, in a frame that shows its place where nobody
// chose it, its height the share of the answers that chose it and the count
// written above it; under it the option's number, the key's marked «✓» as
// well as drawn in its own colour.
constexpr int OptionStep = 22;
constexpr int OptionBar = 14;
constexpr int OptionsWidth = OptionCount * OptionStep;
constexpr int BarTop = 11;      // below the counts
constexpr int BarHeight = 22;   // every answer on one option
constexpr int OptionsHeight = BarTop + BarHeight + 13;  // and the options' numbers under the bars

std::string OptionBars(const QuestionFigures& q) {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(OptionsWidth) +
                      "\" height=\"" + std::to_string(OptionsHeight) + "\" viewBox=\"0 0 " +
                      std::to_string(OptionsWidth) + " " + std::to_string(OptionsHeight) + "\" role=\"img\">\n";
    for (int option = 1; option <= OptionCount; ++option) {
        const int count = q.chosen[static_cast<std::size_t>(option - 1)];
        const double height = q.answered > 0 ? static_cast<double>(BarHeight) * count / q.answered : 0;
        const bool key = option == q.key;
        const int x = OptionStep * (option - 1) + (OptionStep - OptionBar) / 2;
        const std::string middle = std::to_string(x + OptionBar / 2);
        out += "<rect class=\"slot\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(BarTop) + "\" width=\"" +
               std::to_string(OptionBar) + "\" height=\"" + std::to_string(BarHeight) + "\"/>\n";
        out += "<rect class=\"option" + std::string(key ? " key" : "") + "\" data-option=\"" + std::to_string(option) +
               "\" data-count=\"" + std::to_string(count) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
               Number(BarTop + BarHeight - height) + "\" width=\"" + std::to_string(OptionBar) + "\" height=\"" +
               Number(height) + "\"><title>" + "Вариант " + std::to_string(option) + (key ? " (верный)" : "") +
               ": " + std::to_string(count) + "</title></rect>\n";
        out += "<text class=\"count\" x=\"" + middle + "\" y=\"" + std::to_string(BarTop - 2) +
               "\" text-anchor=\"middle\">" + std::to_string(count) + "</text>\n";
        out += "<text class=\"" + std::string(key ? "number key" : "number") + "\" x=\"" + middle + "\" y=\"" +
               std::to_string(OptionsHeight - 2) + "\" text-anchor=\"middle\">" + (key ? "✓" : "") +
               std::to_string(option) + "</text>\n";
    }
    return out + "</svg>";
}

// The option the upper group chose most, with the share of the group that
// chose it: "4 (100%)"; options chosen as often are all named.
std::string UpperChoice(const QuestionFigures& q) {
    const double most = *std::max_element(q.upperChosen.begin(), q.upperChosen.end());
    if (q.answered == 0 || most <= 1e-9) return "—";
    std::string options;
    for (int option = 1; option <= OptionCount; ++option)
        if (q.upperChosen[static_cast<std::size_t>(option - 1)] >= most - 1e-9)
            options += (options.empty() ? "" : ", ") + std::to_string(option);
    return options + " (" + PercentOf(most) + ")";
}

// A question's row: "flagged" where a flag asks the teacher to look at the
// question, "few" where the only flag is that there are too few answers to
// judge it (not a fault, and not shown as one).
std::string_view RowKind(const QuestionFigures& q) {
    if (q.flags.empty()) return "";
    for (const Flag flag : q.flags)
        if (flag != Flag::FewAnswers) return " flagged";
    return " few";
}

constexpr int AnalysisColumns = 10;

void WriteAnalysisSection(const SectionAnalysis& analysis, std::ostream& out) {
    out << "<h2>" << HtmlEscaped(SectionName(analysis.section)) << "</h2>\n<p class=\"facts\">Тестов: "
        << analysis.exams << " · контрольная сумма файла вопросов " << ChecksumText(analysis.checksum) << "</p>\n";
    if (const std::string note = QuestionFileNote(analysis); !note.empty())
        out << "<p class=\"note\">" << HtmlEscaped(note) << "</p>\n";
    out << "<table class=\"questions\">\n<thead><tr>" << HeaderCell("Вопрос", true) << HeaderCell("Задан", true)
        << HeaderCell("Ответили", true) << HeaderCell("Верно", true) << HeaderCell("Доля верных", true)
        << HeaderCell("Разли\u00ADчение", true) << HeaderCell("Варианты 1–5: сколько выбрали")
        << HeaderCell("Выбор лучших") << HeaderCell("Не дошли", true) << HeaderCell("Отметки") << "</tr></thead>\n";
    for (const QuestionFigures& q : analysis.questions) {
        // The question's figures and the line of its text below them, kept together on paper.
        out << "<tbody class=\"question\">\n<tr class=\"question" << RowKind(q) << "\" data-block=\"" << q.block
            << "\">" << Cell(std::to_string(q.block), true) << Cell(std::to_string(q.asked), true)
            << Cell(std::to_string(q.answered), true) << Cell(std::to_string(q.right), true)
            << Cell(HasFigures(q) ? PercentOf(q.facility) : "—", true)
            << Cell(q.noKeyInFile ? "—" : DecimalComma(q.discrimination), true) << "<td class=\"options\">"
            << OptionBars(q) << "</td>" << "<td class=\"upper\">" << HtmlEscaped(UpperChoice(q)) << "</td>"
            << Cell(std::to_string(q.notReached), true) << "<td class=\"flags\">" << HtmlEscaped(FlagsText(q))
            << "</td></tr>\n";
        if (!q.firstLine.empty())
            out << "<tr class=\"text\"><td colspan=\"" << AnalysisColumns << "\">" << HtmlEscaped(q.firstLine)
                << "</td></tr>\n";
        out << "</tbody>\n";
    }
    out << "</table>\n";
}

// The analysis's sections and the note on reading them: the same on both
// pages that show them.
void WriteAnalysisSections(const std::vector<SectionAnalysis>& analyses, std::ostream& out) {
    for (const SectionAnalysis& analysis : analyses) WriteAnalysisSection(analysis, out);
    out << "<p>Различение — доля верных ответов у 27% тестов раздела с лучшим результатом минус доля у 27% с "
           "худшим. Столбик — доля ответов, выбравших вариант, над ним — их число; верный вариант — зелёный "
           "столбик, под ним номер с галочкой (✓). «Выбор лучших» — вариант, который чаще всего выбирали 27% "
           "тестов с лучшим результатом, и доля этих тестов. Отметки, по которым стоит проверить вопрос, выделены "
           "красным; «мало ответов» — серым: по стольким ответам судить рано.</p>\n";
}

// Joins with a comma and a space; an empty list gives an empty string. The result is not escaped,
// so callers escape the joined text as a whole.
std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : ", ") + names[i];
    return out;
}

}  // namespace

// The names in facts.journals are presented here as the answers records, not as journals.
void WriteQuestionsHtml(const std::vector<SectionAnalysis>& analyses, const PageFacts& facts, std::ostream& out) {
    const std::string records = Listed(facts.journals);
    out << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Разбор вопросов: "
        << HtmlEscaped(records) << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n";
    out << "<h1>Разбор вопросов</h1>\n<p class=\"facts\">Запись ответов: " << HtmlEscaped(records)
        << " · составлено " << HtmlEscaped(facts.madeAt) << "</p>\n";
    WriteAnalysisSections(analyses, out);
    out << "</body>\n</html>\n";
}

std::string_view PageStyle() { return Style; }
std::string TableCell(std::string_view text, bool number) { return Cell(text, number); }
std::string TableHeaderCell(std::string_view text, bool number) { return HeaderCell(text, number); }
std::string ListedNames(const std::vector<std::string>& names) { return Listed(names); }

// Works byte by byte, which is sound for UTF-8: the bytes of a multi-byte character are all 0x80
// or above and cannot equal one of these five ASCII characters. Call it once per text, as a second
// pass would turn "&amp;" into "&amp;amp;".
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += ch;
        }
    }
    return out;
}

// Nothing is computed from the results here, so the summary must come from the same list, or the
// table and the figures below it disagree.
void WriteResultsHtml(const std::vector<ExamResult>& results, const Summary& summary, const PageFacts& facts,
                      std::ostream& out, const PageAnalysis& analysis) {
    const std::string journals = Listed(facts.journals);
    out << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Результаты тестов: "
        << HtmlEscaped(journals) << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n";
    out << "<h1>Результаты тестов</h1>\n<p class=\"facts\">" << (facts.journals.size() > 1 ? "Журналы: " : "Журнал: ") << HtmlEscaped(journals) << " · "
        << tools::Counted(results.size(), tools::nouns::Test) << " · составлено " << HtmlEscaped(facts.madeAt)
        << "</p>\n";
    // With no tests the page is closed right away, before the summary, the charts and the
    // analysis, so this branch has to write the closing tags itself.
    if (results.empty()) {
        out << "<p>Тестов нет.</p>\n</body>\n</html>\n";
        return;
    }
    // The file column appears only with more than one journal, the same test that picks the plural
    // in the facts above.
    WriteResultsSection(results, facts.journals.size() > 1, out);
    out << SummarySection(summary);
    out << "<h2>Оценки по классам</h2>\n<div class=\"charts\">\n";
    for (const ClassGrades& grades : summary.classes) out << Chart(grades);
    out << "</div>\n";
    // The default argument has no sections, so a caller without an answers record gets no heading
    // for one.
    if (!analysis.sections.empty()) {
        out << "<h2 class=\"analysis\">Разбор вопросов</h2>\n<p class=\"facts\">Запись ответов: "
            << HtmlEscaped(Listed(analysis.records)) << "</p>\n";
        WriteAnalysisSections(analysis.sections, out);
    }
    out << "</body>\n</html>\n";
}

std::string ResultsHtml(const std::vector<ExamResult>& results, const Summary& summary, const PageFacts& facts,
                        const PageAnalysis& analysis) {
    std::ostringstream out;
    WriteResultsHtml(results, summary, facts, out, analysis);
    // On an rvalue stream, str() can hand over its buffer from C++20 on, which saves copying the
    // whole page.
    return std::move(out).str();
}

}  // namespace examjournal
