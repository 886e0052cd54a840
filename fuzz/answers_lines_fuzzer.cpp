// Feeds exam-journal's reader of the answers record any bytes as a record,
// and the same bytes as every section's question file, and renders the item
// analysis in every form.
//
// Whatever the record holds, every line is either read as a test or named
// as not a record line, never both; a test read has its section 1 to 7, the
// section's own number of answers, each question of the file once, answers
// 0 to 5 and "right" only for an answer given; its surname and class are
// well-formed UTF-8 without a single control character. The analysis counts
// every test once per question: answered and not reached add up to asked,
// the options chosen to answered, and its shares stay within their bounds.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "core/limits.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reader_properties.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/questions_report.h"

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
    return 0;
}
