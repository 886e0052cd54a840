/*
 * Lays out the answers of many tests as one CSV table whose width depends on the data. A first
 * pass builds a sort row for each test and finds the highest question number met in any of them.
 * The rows are then sorted, the header is made that wide, and a second pass places each answer in
 * the column of its question number. The header and the data lines must therefore agree on their
 * leading columns.
 */
#include "tools/exam-journal/class_sheet.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/selection.h"

namespace examjournal {

namespace {

// What a test did with one question of the file.
std::string AnswerCell(const RecordedAnswer& answer) {
    // Zero means that no option was chosen. It is tested first, since otherwise the cell could
    // read «неверно: 0».
    if (answer.answer == 0) return "не дошёл";
    if (answer.right) return "верно";
    return "неверно: " + std::to_string(answer.answer);
}

}  // namespace

void WriteClassSheetCsv(const std::vector<AnsweredExam>& exams, std::ostream& out) {
    struct Row {
        ClassKey className;
        std::u32string surname;
        // Points into the caller's vector, which stays unchanged here, so sorting moves the small
        // rows and not the tests.
        const AnsweredExam* exam;
    };
    std::vector<Row> rows;
    std::size_t questions = 0;
    for (const AnsweredExam& exam : exams) {
        rows.push_back({ClassKey(exam.className), Folded(exam.surname), &exam});
        // The width comes from the highest question number and not from the count: a test of 2
        // questions numbered 4 and 9 needs 9 columns.
        for (std::size_t i = 0; i < exam.count; ++i) questions = std::max<std::size_t>(questions, exam.answers[i].block);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.className, a.surname, a.exam->date, a.exam->time) <
               std::tie(b.className, b.surname, b.exam->date, b.exam->time);
    });
    WriteCsvStart(out);
    std::vector<std::string> header = {std::string(SurnameTitle), std::string(ClassTitle), std::string(SectionTitle),
                                       std::string(EndedTitle),   std::string(RightTitle), "Вопросов"};
    const std::size_t firstQuestion = header.size();
    for (std::size_t block = 1; block <= questions; ++block) header.push_back("Вопрос " + std::to_string(block));
    WriteCsvRow(header, out);
    for (const Row& row : rows) {
        const AnsweredExam& exam = *row.exam;
        std::vector<std::string> fields = {std::string(exam.surname),     std::string(exam.className),
                                           std::to_string(exam.section),  EndedText(exam.date, exam.time),
                                           std::to_string(exam.Correct()), std::to_string(exam.count)};
        // Cells for questions that this test was not given stay empty.
        fields.resize(fields.size() + questions);
        for (std::size_t i = 0; i < exam.count; ++i) {
            const RecordedAnswer& answer = exam.answers[i];
            // With six leading columns, question 3 goes to index 6 + 3 - 1 = 8. A number of 0
            // would land on the count in index 5, hence the lower bound.
            if (answer.block >= 1 && answer.block <= questions) fields[firstQuestion + answer.block - 1] = AnswerCell(answer);
        }
        WriteCsvRow(fields, out);
    }
}

}  // namespace examjournal
