// Feeds exam-journal's reader any bytes as a journal, and renders what it
// read in every form of the report.
//
// Whatever the journal holds, every line is either read as a test or named
// as not a journal line, never both; a test read has its section 1 to 7, the
// section's own total, right answers 0 to that total and a grade 2 to 5; its
// surname and class are well-formed UTF-8 without a single control
// character, so nothing of a journal can act on the teacher's terminal; and
// the web page carries none of the typed characters that would make markup.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/limits.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reader_properties.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_report.h"

namespace {

bool FreeOfMarkup(std::string_view text) { return text.find_first_of("<>\"'") == std::string_view::npos; }

}  // namespace

using fuzz::PlainUtf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const examjournal::JournalContents read = examjournal::ReadJournal(bytes, "ball.txt");

    int lastLine = 0;
    for (const examjournal::ExamResult& result : read.results) {
        fuzz::Check(result.line > lastLine, "tests in the order of their lines");
        lastLine = result.line;
        fuzz::Check(result.section >= 1 && result.section <= exam::SectionCount, "a section 1 to 7");
        fuzz::Check(result.total == exam::SectionQuestionCount[static_cast<std::size_t>(result.section)],
                    "the total of the section's own table");
        fuzz::Check(result.correct <= result.total, "right answers 0 (unsigned) to the total");
        fuzz::Check(result.grade >= 2 && result.grade <= 5, "a grade 2 to 5");
        fuzz::Check(PlainUtf8(result.surname) && PlainUtf8(result.className), "texts without control characters");
    }
    fuzz::CheckRefusedLines(read, read.results);

    const examjournal::Summary summary = examjournal::Summarize(read.results);
    std::size_t counted = 0;
    for (const examjournal::GroupSummary& group : summary.groups) {
        fuzz::Check(group.grades.Total() == group.tests, "every test of a group has its grade counted");
        fuzz::Check(group.meanGrade >= 2 && group.meanGrade <= 5, "a mean grade 2 to 5");
        counted += static_cast<std::size_t>(group.tests);
    }
    fuzz::Check(counted == read.results.size(), "every test in one group");

    const std::string table = examjournal::ResultsTable(read.results, false);
    const std::string csv = examjournal::ResultsCsv(read.results, false);
    const std::string page = examjournal::ResultsHtml(read.results, summary, {{"ball.txt"}, "24.12.2026 09:00"});
    for (const examjournal::ExamResult& result : read.results) {
        const std::string shown = examjournal::HtmlEscaped(result.surname);
        fuzz::Check(FreeOfMarkup(shown), "a typed surname makes no markup");
        fuzz::Check(page.find(shown) != std::string::npos, "every surname on the page");
    }
    return 0;
}
