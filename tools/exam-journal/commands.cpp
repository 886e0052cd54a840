// Choosing the tests of the files read (report_reading.h) and delivering the
// report's forms: on the terminal, or as files.
#include "tools/exam-journal/commands.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/common/files.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/archive.h"
#include "tools/exam-journal/class_sheet.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/open_lesson.h"
#include "tools/exam-journal/questions_report.h"
#include "tools/exam-journal/regrade.h"
#include "tools/exam-journal/regrade_report.h"
#include "tools/exam-journal/report_file.h"
#include "tools/exam-journal/report_reading.h"
#include "tools/exam-journal/selection.h"
#include "tools/exam-journal/student_page.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_report.h"

namespace examjournal {

namespace {

using tools::Counted;

// Gives local time as, for example, "24.12.2026 09:05": 16 characters and the terminator, well
// within the 32 of the buffer.
std::string Now() {
    std::array<char, 32> text{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(text.data(), text.size(), "%d.%m.%Y %H:%M", &local);
    return text.data();
}

// Writes one form of the report to its target, a file or standard output,
// with `write`; a file written is confirmed on `notes`. The exit status.
template <typename Write>
int Deliver(const std::string& target, const Write& write, const Reading& reading, std::ostream& out,
            std::ostream& notes, std::ostream& err, std::string_view what, std::size_t tests, bool readable = false) {
    // Returns with no confirmation on `notes`, so a caller may pass the same stream as `out` and
    // `notes` without mixing text into the form.
    if (target == StandardOutput) {
        write(out);
        return StatusDone;
    }
    ReportFile file(target, reading.identities, readable);
    std::string problem = file.Problem();
    // The form is produced only if the file had no problem at the start, and Finish has the last
    // word. Both kinds of failure leave through the same message below, so the confirmation is
    // printed only after Finish has reported nothing.
    if (problem.empty()) {
        write(file.Stream());
        problem = file.Finish();
    }
    if (!problem.empty()) {
        err << target << ": " << problem << "\n";
        return StatusFailed;
    }
    notes << target << ": записан " << what << " (" << Counted(tests, tools::nouns::Test) << ")"
          << (readable ? "; его может прочитать любой пользователь" : "") << "\n";
    return StatusDone;
}

// The table or the summary on the terminal, and the count of tests under it.
void PrintReport(const ReportRequest& request, const std::vector<ExamResult>& selected, std::size_t all,
                 bool withFile, std::ostream& out) {
    // `all` counts the tests before selection. It tells an empty journal from a selection that
    // matched nothing, and the two get different messages.
    if (all == 0) {
        out << "В журнале нет ни одного теста.\n";
        return;
    }
    if (selected.empty()) {
        out << "Ни один тест не подходит под условия отбора; всего в журнале: " << Counted(all, tools::nouns::Test) << ".\n";
        return;
    }
    if (request.summary)
        out << SummaryText(Summarize(selected));
    else
        WriteResultsTable(selected, withFile, out);
    out << "\nИтого: " << Counted(selected.size(), tools::nouns::Test);
    // The total appears only when a selection was given: 5 tests chosen from 40 end in "из 40",
    // while an unfiltered report gives the one count.
    if (!request.selection.Empty()) out << " из " << all;
    out << ".\n";
}

// Drops the tests the selection does not take.
void KeepSelected(std::vector<AnsweredExam>& exams, const Selection& selection) {
    // Shrinks the vector in place, so a caller that still needs the full count must take it before
    // this call.
    std::erase_if(exams, [&](const AnsweredExam& exam) { return !Selected(exam, selection); });
}

// One student's tests, with the keys from everyone's answers.
// On the terminal, or as a page with --html. The exit status.
int ReportStudent(const RecordReading& reading, const std::vector<SectionAnalysis>& analyses,
                  const ReportRequest& request, std::ostream& out, std::ostream& err) {
    // The surname asked for and those in the record are folded by the same function before they
    // are compared, so both sides must keep using it.
    const std::u32string wanted = Folded(*request.student);
    std::vector<AnsweredExam> own;
    // Only the student's own tests are narrowed by the selection; `analyses` arrives ready-made
    // from the caller and is not recomputed here.
    for (const AnsweredExam& exam : reading.exams)
        if (Folded(exam.surname) == wanted && Selected(exam, request.selection)) own.push_back(exam);
    // A student without tests is not a failure: the status is done and no page is written. The
    // message moves to `err` when the page was meant for standard output.
    if (own.empty()) {
        (request.html == StandardOutput ? err : out)
            << "В записи ответов нет тестов ученика " << *request.student << "; всего в ней: "
            << Counted(reading.exams.size(), tools::nouns::Test) << ".\n";
        return StatusDone;
    }
    if (!request.html) {
        out << StudentText(own, analyses);
        return StatusDone;
    }
    const PageFacts facts{reading.files.names, Now()};
    const auto write = [&](std::ostream& to) { WriteStudentHtml(*request.student, own, analyses, facts, to); };
    // `out` can serve for the confirmations too, because Deliver prints none when the page itself
    // goes to standard output.
    return Deliver(*request.html, write, reading.files, out, out, err, "отчёт HTML", own.size());
}

// The item analysis of the answers records beside the lessons' journals
// read (ReadJournals), of the tests the selection takes.
// Where there is none, or none can be read, the analysis is empty: the
// results page is then the results alone.
PageAnalysis AnalysisBeside(RecordReading reading, const ReportRequest& request) {
    // The reading is taken by value, so filtering it here leaves the caller's data alone unless
    // the caller moved it in.
    KeepSelected(reading.exams, request.selection);
    if (reading.exams.empty()) return {};
    return {reading.files.names, AnalyseItems(reading.exams, QuestionFilesIn(reading.lessonFolder))};
}

// Whether a form goes to standard output, which then carries it alone.
bool FormOnStandardOutput(const ReportRequest& request) {
    // A form that was not asked for holds no value and compares unequal to the standard output
    // target.
    return request.csv == StandardOutput || request.html == StandardOutput;
}

// The CSV file and the web page asked for. The exit status.
int ExportForms(const ReportRequest& request, const std::vector<ExamResult>& selected, const Reading& reading,
                RecordReading records, bool withFile, std::ostream& out, std::ostream& err) {
    // Confirmations of written files must not mix with a form on standard output.
    std::ostream& notes = FormOnStandardOutput(request) ? err : out;
    // Each form is attempted even if an earlier one failed. Taking the maximum keeps the worst
    // status, so a CSV that failed is not hidden by a page that succeeded.
    int status = StatusDone;
    if (request.csv) {
        const auto write = [&](std::ostream& to) { WriteResultsCsv(selected, withFile, to); };
        status = std::max(status, Deliver(*request.csv, write, reading, out, notes, err, "файл CSV", selected.size(),
                                          request.readable));
    }
    if (request.html) {
        // The summary and the table on the page are both made from the selected tests, so their
        // figures cover the same set.
        const Summary summary = Summarize(selected);
        const PageFacts facts{reading.names, Now()};
        // The analysis shows every question's key: never on a page for all.
        const PageAnalysis analysis = request.readable ? PageAnalysis{} : AnalysisBeside(std::move(records), request);
        // The lambda captures locals by reference. That holds because Deliver calls it before
        // returning and does not keep it.
        const auto write = [&](std::ostream& to) { WriteResultsHtml(selected, summary, facts, to, analysis); };
        status =
            std::max(status, Deliver(*request.html, write, reading, out, notes, err, "отчёт HTML", selected.size(),
                                     request.readable));
    }
    return status;
}

// The item analysis as a CSV file and as a web page, those asked for, as
// the results' forms are written: a file written is confirmed a line, on
// standard error where a form takes standard output. The exit status.
int ExportQuestionForms(const ReportRequest& request, const std::vector<SectionAnalysis>& analyses,
                        const RecordReading& reading, std::ostream& out, std::ostream& err) {
    const bool formOnStdout = request.csv == StandardOutput || request.html == StandardOutput;
    std::ostream& notes = formOnStdout ? err : out;
    const std::size_t tests = reading.exams.size();
    int status = StatusDone;
    if (request.csv) {
        const auto write = [&](std::ostream& to) { WriteQuestionsCsv(analyses, to); };
        // `readable` is left at its default of false here, whatever the request says; these forms
        // are built from the item analysis, which shows the keys.
        status = std::max(status, Deliver(*request.csv, write, reading.files, out, notes, err, "файл CSV", tests));
    }
    if (request.html) {
        const PageFacts facts{reading.files.names, Now()};
        const auto write = [&](std::ostream& to) { WriteQuestionsHtml(analyses, facts, to); };
        status = std::max(status, Deliver(*request.html, write, reading.files, out, notes, err, "отчёт HTML", tests));
    }
    return status;
}

// The analysis on the terminal, and the count of tests under it.
void PrintQuestions(const std::vector<SectionAnalysis>& analyses, std::size_t selected, std::size_t all,
                    const ReportRequest& request, std::ostream& out) {
    out << QuestionsText(analyses);
    out << "\nИтого: " << Counted(selected, tools::nouns::Test);
    if (!request.selection.Empty()) out << " из " << all;
    out << ".\n";
}

}  // namespace

// Serves three kinds of output from the same reading, tested in this order: one student's tests,
// the class sheet, then the item analysis. The first that applies returns, so a request naming a
// student never reaches the sheet. The status of reading the files is combined with that of
// writing, so a file that failed to read still shows in the exit status after a good report.
int RunQuestions(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    RecordReading reading = ReadRecords(GivenFiles(request, RecordPath), err);
    // With no file read there is nothing to report on, and the status of the reading is the whole
    // answer.
    if (reading.files.names.empty()) return reading.files.status;
    WarnOfOpenLessonFiles(reading.files.names, FormOnStandardOutput(request) ? err : out);
    const QuestionFileSource questionFile = QuestionFilesIn(reading.lessonFolder);
    // The analysis is made before any selection, over everyone's tests. Calling KeepSelected
    // earlier would change the keys that the student's answers are shown against.
    if (request.student) {
        const int status = ReportStudent(reading, AnalyseItems(reading.exams, questionFile), request, out, err);
        return std::max(reading.files.status, status);
    }
    // The sheet is written even if the selection leaves no tests; it then holds the header alone,
    // with no question columns.
    if (request.sheet) {
        KeepSelected(reading.exams, request.selection);
        const auto write = [&](std::ostream& to) { WriteClassSheetCsv(reading.exams, to); };
        return std::max(reading.files.status, Deliver(*request.sheet, write, reading.files, out, out, err,
                                                      "лист класса CSV", reading.exams.size()));
    }
    // Taken before KeepSelected shrinks the vector; the messages below need the number of tests
    // that were there at first.
    const std::size_t all = reading.exams.size();
    KeepSelected(reading.exams, request.selection);
    if (all == 0) {
        out << "В записи ответов нет ни одного теста.\n";
        return reading.files.status;
    }
    if (reading.exams.empty()) {
        out << "Ни один тест не подходит под условия отбора; всего в записи ответов: "
            << Counted(all, tools::nouns::Test) << ".\n";
        return reading.files.status;
    }
    // Unlike the student's report, this analysis covers the selected tests only, so the selection
    // changes its figures.
    const std::vector<SectionAnalysis> analyses = AnalyseItems(reading.exams, questionFile);
    if (!request.csv && !request.html) {
        PrintQuestions(analyses, reading.exams.size(), all, request, out);
        return reading.files.status;
    }
    return std::max(reading.files.status, ExportQuestionForms(request, analyses, reading, out, err));
}

// Regrades everything that was read and applies the selection afterwards, to the outcome.
// `journals`, `regrading` and `report` refer to data held by earlier locals, so their order of
// declaration matters and `reading` must outlive them all.
int RunRegrade(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    const RegradeReading reading = ReadForRegrade(GivenFiles(request, JournalPath), err);
    if (reading.journals.names.empty()) return reading.journals.status;
    WarnOfOpenLessonFiles(reading.journals.names, FormOnStandardOutput(request) ? err : out);
    std::vector<JournalWithRecord> journals;
    // The names, results and exam ranges run in parallel: index j means the same journal in each
    // of them.
    for (std::size_t j = 0; j < reading.results.size(); ++j) {
        const auto [first, tests] = reading.exams[j];
        const std::string& name = reading.journals.names[j];
        // The exams of all journals lie in one vector, and each journal has a start and a count in
        // it. A pair of 10 and 5 gives the tests at indexes 10 to 14. The span does not copy them,
        // so that vector must not be changed while it is in use.
        journals.push_back({name, reading.results[j],
                            std::span<const AnsweredExam>(reading.records.exams).subspan(first, tests), FolderOf(name)});
    }
    // The question files are looked up by the folder of each journal, so journals of different
    // lessons are regraded against their own files.
    const Regrading regrading = Regrade(journals, [](const std::string& folder, int section, std::string& name,
                                                      std::string& bytes) {
        return QuestionFilesIn(folder)(section, name, bytes);
    });
    // The last field is true only with more than one journal.
    RegradeReport report{&regrading, {}, journals.size() > 1};
    // A regraded test may come without a journal result; its exam then supplies the fields for the
    // selection, so at least one of the two pointers must be set. The report stores pointers into
    // `regrading.tests`, which must not grow or be destroyed while the report is used.
    for (const RegradedTest& test : regrading.tests)
        if (Selected(test.result != nullptr ? static_cast<const ExamHead&>(*test.result) : *test.exam, request.selection))
            report.tests.push_back(&test);
    // Checked before the report's own list, which is empty in this case too, so that an empty
    // journal is not blamed on the selection.
    if (regrading.tests.empty()) {
        out << "В журнале нет ни одного теста.\n";
        return reading.journals.status;
    }
    if (report.tests.empty()) {
        out << "Ни один тест не подходит под условия отбора; всего в журнале: "
            << Counted(regrading.tests.size(), tools::nouns::Test) << ".\n";
        return reading.journals.status;
    }
    int status = reading.journals.status;
    std::ostream& notes = FormOnStandardOutput(request) ? err : out;
    if (request.csv) {
        const auto write = [&](std::ostream& to) { WriteRegradeCsv(report, to); };
        status = std::max(status, Deliver(*request.csv, write, reading.journals, out, notes, err, "файл CSV",
                                          report.tests.size()));
    }
    if (request.html) {
        const PageFacts facts{reading.journals.names, Now()};
        const auto write = [&](std::ostream& to) { WriteRegradeHtml(report, facts, to); };
        status = std::max(status, Deliver(*request.html, write, reading.journals, out, notes, err, "отчёт HTML",
                                          report.tests.size()));
    }
    // The text form is a fallback for when neither file form was asked for.
    if (!request.csv && !request.html) WriteRegradeText(report, out);
    return status;
}

// Chooses the kind of report, and regrading wins if several are asked for. What is left is the
// plain results report: read, select, then export or print. The forms asked for are delivered
// first, and their status joins that of the reading.
int RunReport(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    if (request.regrade) return RunRegrade(request, out, err);
    if (request.questions || request.student || request.sheet) return RunQuestions(request, out, err);
    const std::vector<std::string> names = GivenFiles(request, JournalPath);
    RecordReading records;  // kept for the results page alone
    // The answers records are collected only when a page is wanted; a null pointer otherwise
    // leaves `records` empty.
    Reading reading = ReadJournals(names, err, request.html ? &records : nullptr);
    if (reading.names.empty()) return reading.status;
    WarnOfOpenLessonFiles(reading.names, FormOnStandardOutput(request) ? err : out);
    // Must precede the next line, which moves the results out of `reading`. After that only its
    // names, identities and status are used.
    const std::size_t all = reading.results.size();
    const std::vector<ExamResult> selected = Select(std::move(reading.results), request.selection);

    int status = reading.status;
    // Counts the files asked for, not those that could be read: with two given and one unreadable,
    // the results still say which file they came from.
    const bool withFile = names.size() > 1;
    const bool exporting = request.csv || request.html;
    if (exporting)
        status = std::max(status, ExportForms(request, selected, reading, std::move(records), withFile, out, err));
    if (!exporting || request.summary) PrintReport(request, selected, all, withFile, out);
    return status;
}

// An empty path stands for the current folder, and JournalPath turns what it is given into the
// journal's own path. The warning about open lesson files comes before the move, and the exit
// status is that of ArchiveJournal alone.
int RunArchive(const ArchiveRequest& request, std::ostream& out, std::ostream& err) {
    const std::string journal = JournalPath(request.journal.empty() ? std::string(ThisFolder) : request.journal);
    WarnOfOpenLessonFiles({journal}, out);
    return ArchiveJournal(journal, out, err);
}

}  // namespace examjournal
