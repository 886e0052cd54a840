/*
 * Writes one student's tests as a single HTML page, streamed straight to the output.
 * WriteStudentHtml makes the frame and calls WriteTest for each exam in the order given, without
 * filtering by student. The answers come from the exam itself; the analyses only add what the
 * record lacks, such as the key of a question answered wrongly and its first line.
 */
#include "tools/exam-journal/student_page.h"

#include "tools/exam-journal/questions_report.h"
#include "tools/exam-journal/report_words.h"

namespace examjournal {

namespace {

// Goes after PageStyle() in the same style element, so these rules win over equally specific ones
// there. Weight and signs tell the rows apart without colour.
constexpr std::string_view StyleMore = R"(
tr.wrong td { font-weight: bold; }
tr.wrong td.mark::before { content: "✗ "; }
tr.right td.mark::before { content: "✓ "; }
)";

// Plain text, not yet HTML: WriteTest escapes the whole heading at once.
std::string TestHeading(const AnsweredExam& exam) {
    std::string heading = exam.Stamp() + " · " + std::string(exam.surname) + ", " + std::string(exam.className) +
                          " · " + SectionName(exam.section);
    return heading;
}

void WriteTest(const AnsweredExam& exam, const std::vector<SectionAnalysis>& analyses, std::ostream& out) {
    out << "<h2>" << HtmlEscaped(TestHeading(exam)) << "</h2>\n<p class=\"facts\">Верно " << exam.Correct() << " из "
        << static_cast<int>(exam.count) << (exam.timeUp ? " · время вышло" : "") << "</p>\n";
    out << "<table class=\"student\">\n<thead><tr>" << TableHeaderCell("По порядку", true)
        << TableHeaderCell("Вопрос в файле", true) << TableHeaderCell("Выбран вариант", true)
        << TableHeaderCell("Верный вариант", true) << TableHeaderCell("Итог") << TableHeaderCell("Текст")
        << "</tr></thead>\n<tbody>\n";
    // Only the first `count` entries of `answers` belong to the test.
    for (std::size_t i = 0; i < exam.count; ++i) {
        const RecordedAnswer& a = exam.answers[i];
        // Null when the analyses have no such question; each use below checks for it, and the row
        // is still written.
        const QuestionFigures* q = QuestionOf(analyses, exam, a.block);
        const bool reached = a.answer != 0;
        // A right answer is itself the key, so it needs no analysis. Otherwise the key comes from
        // the question's figures, and the dash stays where there are none or the key is below 1.
        // With option 2 chosen and key 3 the row shows 2, 3 and "неверно".
        std::string key = "—";
        if (a.right) key = std::to_string(a.answer);
        else if (q != nullptr && q->key >= 1) key = std::to_string(q->key);
        std::string mark = a.right ? "верно" : reached ? "неверно" : "не дошёл";
        if (q != nullptr && q->noKeyInFile) mark += ", " + FlagText(Flag::NoKeyInFile);
        // A question not reached also gets the class "wrong", so it is bold and crossed; only the
        // text of the mark tells the two apart.
        out << "<tr class=\"" << (a.right ? "right" : "wrong") << "\">" << TableCell(std::to_string(i + 1), true)
            << TableCell(std::to_string(a.block), true) << TableCell(reached ? std::to_string(a.answer) : "—", true)
            << TableCell(key, true) << "<td class=\"mark\">" << HtmlEscaped(mark) << "</td>"
            << TableCell(q != nullptr ? q->firstLine : "") << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

}  // namespace

void WriteStudentHtml(const std::string& student, const std::vector<AnsweredExam>& exams,
                      const std::vector<SectionAnalysis>& analyses, const PageFacts& facts, std::ostream& out) {
    const std::string records = ListedNames(facts.journals);
    out << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Тесты ученика "
        << HtmlEscaped(student) << "</title>\n<style>" << PageStyle() << StyleMore << "</style>\n</head>\n<body>\n";
    out << "<h1>Тесты ученика: " << HtmlEscaped(student) << "</h1>\n<p class=\"facts\">Запись ответов: "
        << HtmlEscaped(records) << " · составлено " << HtmlEscaped(facts.madeAt) << "</p>\n";
    if (exams.empty()) out << "<p>В записи ответов нет тестов этого ученика.</p>\n";
    for (const AnsweredExam& exam : exams) WriteTest(exam, analyses, out);
    out << "</body>\n</html>\n";
}

}  // namespace examjournal
