// Feeds exam-journal's reader of the answers record any bytes as a record,
// and the same bytes as every section's question file, and renders the item
// analysis in every form; then regrades the tests, each paired with a
// journal line made from it, against the same bytes as the question file.
//
// Whatever the record holds, every line is either read as a test or named
// as not a record line, never both; a test read has its section 1 to 7, the
// section's own number of answers, each question of the file once, answers
// 0 to 5 and "right" only for an answer given; its surname and class are
// well-formed UTF-8 without a single control character. The analysis counts
// every test once per question: answered and not reached add up to asked,
// the options chosen to answered, and its shares stay within their bounds.
// Regrading pairs every test with its own journal line and either regrades
// it, with the program's grade for a score within the section's questions,
// or says why not; an answer it calls changed is a question of the file.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "core/grading.h"
#include "core/limits.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reader_properties.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/questions_report.h"
#include "tools/exam-journal/regrade.h"
#include "tools/exam-journal/regrade_report.h"

using fuzz::PlainUtf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const examjournal::RecordContents read = examjournal::ReadRecord(bytes);

    int lastLine = 0;
    for (const examjournal::AnsweredExam& exam : read.exams) {
        fuzz::Check(exam.line > lastLine, "tests in the order of their lines");
        lastLine = exam.line;
        fuzz::Check(exam.section >= 1 && exam.section <= exam::SectionCount, "a section 1 to 7");
        fuzz::Check(exam.count == exam::SectionQuestionCount[static_cast<std::size_t>(exam.section)],
                    "the section's own number of questions");
        std::uint32_t seen = 0;
        for (std::size_t i = 0; i < exam.count; ++i) {
            const examjournal::RecordedAnswer& a = exam.answers[i];
            fuzz::Check(a.block >= 1 && a.block <= exam.count, "a question of the file");
            seen |= 1U << a.block;
            fuzz::Check(a.answer <= exam::AnswerCount, "an answer 0 to 5");
            fuzz::Check(!a.right || a.answer != 0, "right only when answered");
        }
        fuzz::Check(seen == ((1U << (exam.count + 1)) - 2), "each question of the file once");
        fuzz::Check(exam.seconds <= 59 && exam.minutes <= 999, "a time of the exam clock");
        fuzz::Check(PlainUtf8(exam.surname) && PlainUtf8(exam.className), "texts without control characters");
    }
    fuzz::CheckRefusedLines(read, read.exams);

    const auto source = [&](int, std::string& name, std::string& file) {
        name = "vopros.txt";
        file = std::string(bytes);
        return true;
    };
    const auto analyses = examjournal::AnalyseItems(read.exams, source);
    std::size_t tests = 0;
    for (const examjournal::SectionAnalysis& analysis : analyses) {
        tests += static_cast<std::size_t>(analysis.exams);
        for (const examjournal::QuestionFigures& q : analysis.questions) {
            fuzz::Check(q.asked == analysis.exams, "every test asks every question of its file");
            fuzz::Check(q.answered + q.notReached == q.asked, "answered and not reached make asked");
            int chosen = 0;
            for (const int n : q.chosen) chosen += n;
            fuzz::Check(chosen == q.answered, "every answer is one option");
            fuzz::Check(q.right <= q.answered, "no more right than answered");
            fuzz::Check(q.facility >= 0 && q.facility <= 1, "a facility 0 to 1");
            fuzz::Check(q.discrimination >= -1 - 1e-9 && q.discrimination <= 1 + 1e-9, "a discrimination -1 to 1");
            fuzz::Check(q.key >= 0 && q.key <= exam::AnswerCount, "a key 0 to 5");
            fuzz::Check(PlainUtf8(q.firstLine), "a question's line without control characters");
        }
    }
    fuzz::Check(tests == read.exams.size(), "every test in one analysis");

    const std::string text = examjournal::QuestionsText(analyses);
    std::ostringstream csv;
    examjournal::WriteQuestionsCsv(analyses, csv);
    const std::string student = examjournal::StudentText(read.exams, analyses);
    fuzz::Check(analyses.empty() || !text.empty(), "the analysis shown");

    std::vector<examjournal::ExamResult> results;
    for (const examjournal::AnsweredExam& exam : read.exams) {
        examjournal::ExamResult& result = results.emplace_back();
        result.surname = exam.surname;
        result.className = exam.className;
        result.section = exam.section;
        result.correct = static_cast<std::uint8_t>(exam.Correct());
        result.total = exam.count;
        result.grade = static_cast<std::uint8_t>(exam::GradeFor(static_cast<std::int16_t>(exam.Correct()), exam.count));
    }
    const examjournal::Regrading regrading = examjournal::Regrade(
        {{"ball.txt", results, read.exams, "."}}, [&](const std::string&, int, std::string& name, std::string& file) {
            name = "vopros.txt";
            file = std::string(bytes);
            return true;
        });
    fuzz::Check(regrading.tests.size() == read.exams.size(), "every test paired with its own journal line");
    examjournal::RegradeReport report{&regrading, {}, false};
    for (std::size_t t = 0; t < regrading.tests.size(); ++t) {
        const examjournal::RegradedTest& test = regrading.tests[t];
        report.tests.push_back(&test);
        fuzz::Check(test.result == &results[t] && test.exam == &read.exams[t], "paired in order");
        fuzz::Check(test.regraded == examjournal::Regradable(*test.version), "regraded where the file is proved");
        fuzz::Check(test.regraded != !examjournal::NotRegradedReason(test).empty(), "a reason where not regraded");
        if (!test.regraded) continue;
        fuzz::Check(test.correct >= 0 && test.correct <= test.exam->count, "a score within the questions");
        fuzz::Check(test.grade == exam::GradeFor(static_cast<std::int16_t>(test.correct), test.exam->count),
                    "the program's grade");
    }
    for (const examjournal::FileVersion& version : regrading.versions)
        for (const examjournal::AnswerChange& change : version.changes)
            fuzz::Check(change.block >= 1 &&
                            change.block <= exam::SectionQuestionCount[static_cast<std::size_t>(version.section)] &&
                            change.then != change.now,
                        "a changed answer of a question of the file");
    std::ostringstream forms;
    examjournal::WriteRegradeText(report, forms);
    examjournal::WriteRegradeCsv(report, forms);
    examjournal::WriteRegradeHtml(report, {{"ball.txt"}, "03.01.2027 18:00"}, forms);
    return 0;
}
