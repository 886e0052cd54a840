// Reading the journals, choosing the tests, and writing the report's forms.
#include "tools/exam-journal/commands.h"

#include <sys/stat.h>

#include <array>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/lesson_name_match.h"
#include "tools/common/files.h"
#include "tools/common/lesson_results.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/archive.h"
#include "tools/exam-journal/class_sheet.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/journal_record.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/open_lesson.h"
#include "tools/exam-journal/questions_report.h"
#include "tools/exam-journal/regrade.h"
#include "tools/exam-journal/regrade_report.h"
#include "tools/exam-journal/report_file.h"
#include "tools/exam-journal/selection.h"
#include "tools/exam-journal/student_page.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_report.h"
#include "tools/exam-journal/time_up.h"

namespace examjournal {

namespace {

using tools::Counted;
using tools::FileErrorText;

std::string Now() {
    std::array<char, 32> text{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(text.data(), text.size(), "%d.%m.%Y %H:%M", &local);
    return text.data();
}

// The file whole. A lesson's journal or answers record with the folder of
// pending results beside it: merged first where the journal's lock comes at
// once, else read as the consistent view (tools/common/lesson_results.h),
// never waiting on a program that holds the lock. Any other file is read
// under a shared lock, so that a line a program is appending at that moment
// (one that takes the lock to write in place) is either all there or not
// yet; where the lock cannot be had (a file system without locks, a program
// holding it too long) it is read all the same. Empty, or a Russian reason.
std::string ReadWhole(const std::string& name, exam::ViewOf of, std::string& bytes, FileIdentity& identity,
                      std::vector<std::string>& damaged) {
    const JournalFile file = OpenJournalFile(name, false);
    if (!file.problem.empty()) return file.problem;
    identity = {file.info.st_dev, file.info.st_ino};
    const std::string pending = tools::PendingFolderOf(name);
    struct stat folder {};
    if (pending.empty() || ::stat(pending.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        LockJournalFile(file, Lock::Shared);
        if (const int error = ReadJournalFile(file, bytes); error != 0)
            return "не удаётся прочитать: " + FileErrorText(error);
        return {};
    }
    tools::LessonView view = tools::ReadLessonFile(file.fd.Get(), name, of, tools::LargestJournal);
    if (view.error != 0) return "не удаётся прочитать: " + FileErrorText(view.error);
    bytes = std::move(view.bytes);
    damaged = std::move(view.damaged);
    return {};
}

// Every journal read, its tests in compact records.
struct Reading {
    std::vector<std::string> names;        // of the journals read
    std::vector<FileIdentity> identities;  // of the same and the records beside them, for the report files
    std::vector<TextStore> texts;          // what the results view
    std::vector<ExamResult> results;       // of all of them, in order
    int status = StatusDone;
};

// Reads the file `name` whole and counts it among those read; what cannot be
// read is named on `err` and makes the status a failure. The bytes, or
// nothing.
std::optional<std::string> ReadInto(Reading& files, const std::string& name, exam::ViewOf of, std::ostream& err) {
    std::string bytes;
    FileIdentity identity;
    std::vector<std::string> damaged;
    if (const std::string problem = ReadWhole(name, of, bytes, identity, damaged); !problem.empty()) {
        err << name << ": " << problem << "\n";
        files.status = StatusFailed;
        return std::nullopt;
    }
    // Damaged pending files are never counted: each is named where its
    // lesson's file is read.
    for (const std::string& file : damaged)
        err << tools::InFolder(tools::PendingFolderOf(name), file) << ": " << tools::DamagedPendingText << "\n";
    if (!damaged.empty()) files.status = std::max(files.status, StatusSkippedLines);
    files.names.push_back(name);
    files.identities.push_back(identity);
    return bytes;
}

// Names on `err` the lines of `name` that are not lines of its kind (`notOf`:
// " — не строки журнала"), the first ones each and the rest in a count.
template <typename Contents>
void NameBadLines(const std::string& name, const Contents& contents, std::string_view notOf, Reading& files,
                  std::ostream& err) {
    for (const BadLine& bad : contents.badLines) err << name << ":" << bad.line << ": " << bad.reason << "\n";
    if (contents.badLineCount > contents.badLines.size())
        err << name << ": и ещё " << Counted(contents.badLineCount - contents.badLines.size(), tools::nouns::Line)
            << notOf << "\n";
    if (contents.badLineCount > 0) files.status = std::max(files.status, StatusSkippedLines);
}

template <typename T>
void AppendAll(std::vector<T>& all, std::vector<T>&& more) {
    if (all.empty())
        all = std::move(more);
    else
        all.insert(all.end(), more.begin(), more.end());
}

// The answers records read, their tests in compact records; the folder of
// the first is where the question files are looked for.
struct RecordReading {
    Reading files;  // its results stay empty
    std::vector<AnsweredExam> exams;
    std::string lessonFolder;
};

// Reads the record `name` and adds its tests to `reading`, naming on `err`
// what cannot be read and every line that is not a record line. The number
// of its tests, the last of `reading.exams`; nothing when it cannot be read.
std::optional<std::size_t> AddRecord(const std::string& name, RecordReading& reading, std::ostream& err) {
    RecordContents contents;
    {
        const std::optional<std::string> bytes = ReadInto(reading.files, name, exam::ViewOf::Answers, err);
        if (!bytes) return std::nullopt;
        reading.files.identities.back().record = true;
        if (reading.lessonFolder.empty()) reading.lessonFolder = FolderOf(name);
        contents = ReadRecord(*bytes);
    }
    NameBadLines(name, contents, " — не строки записи ответов", reading.files, err);
    const std::size_t tests = contents.exams.size();
    AppendAll(reading.exams, std::move(contents.exams));
    reading.files.texts.push_back(std::move(contents.texts));
    return tests;
}

RecordReading ReadRecords(const std::vector<std::string>& names, std::ostream& err) {
    RecordReading reading;
    for (const std::string& name : names) AddRecord(name, reading, err);
    return reading;
}

// A journal with its answers record (the lesson's, or the archive of an
// archived journal, RecordBeside): its tests are marked with their
// time-outs and the times they ended. The record read is added to
// `records`. A record that cannot be read marks nothing; the report is the
// journal's. Its faults are not named here; exam-journal --questions names
// them.
void MarkFromRecord(const std::string& journal, std::vector<ExamResult>& results, RecordReading& records) {
    const std::string record = RecordBeside(journal);
    if (record.empty()) return;
    std::ostream quiet(nullptr);
    const std::optional<std::size_t> tests = AddRecord(record, records, quiet);
    if (!tests) return;
    MarkTimeUp(results.begin(), results.end(),
               std::span<const AnsweredExam>(records.exams).last(*tests));
}

// Reads each journal in turn, naming on `err` what cannot be read and every
// line that is not a journal line. The answers records beside the journals
// are read once each, for the marks of the tests whose time ran out; they
// are kept in `records` where it is given (the results page ends with their
// analysis), and let go at once where not.
Reading ReadJournals(const std::vector<std::string>& names, std::ostream& err, RecordReading* records) {
    Reading reading;
    RecordReading dropped;
    for (const std::string& name : names) {
        JournalContents contents;
        {
            const std::optional<std::string> bytes = ReadInto(reading, name, exam::ViewOf::Journal, err);
            if (!bytes) continue;
            contents = ReadJournal(*bytes, name);
        }
        NameBadLines(name, contents, " — не строки журнала", reading, err);
        MarkFromRecord(name, contents.results, records != nullptr ? *records : dropped);
        dropped = {};
        // The record beside the journal is one of the files read: no report goes over it.
        struct stat record {};
        if (const std::string beside = RecordBeside(name); !beside.empty() && ::stat(beside.c_str(), &record) == 0)
            reading.identities.push_back({record.st_dev, record.st_ino, true});
        AppendAll(reading.results, std::move(contents.results));
        reading.texts.push_back(std::move(contents.texts));
    }
    return reading;
}

// Writes one form of the report to its target, a file or standard output,
// with `write`; a file written is confirmed on `notes`. The exit status.
template <typename Write>
int Deliver(const std::string& target, const Write& write, const Reading& reading, std::ostream& out,
            std::ostream& notes, std::ostream& err, std::string_view what, std::size_t tests, bool readable = false) {
    if (target == StandardOutput) {
        write(out);
        return StatusDone;
    }
    ReportFile file(target, reading.identities, readable);
    std::string problem = file.Problem();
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
    if (!request.selection.Empty()) out << " из " << all;
    out << ".\n";
}

// Drops the tests the selection does not take.
void KeepSelected(std::vector<AnsweredExam>& exams, const Selection& selection) {
    std::erase_if(exams, [&](const AnsweredExam& exam) { return !Selected(exam, selection); });
}

// One student's tests, with the keys from everyone's answers.
// On the terminal, or as a page with --html. The exit status.
int ReportStudent(const RecordReading& reading, const std::vector<SectionAnalysis>& analyses,
                  const ReportRequest& request, std::ostream& out, std::ostream& err) {
    const std::u32string wanted = Folded(*request.student);
    std::vector<AnsweredExam> own;
    for (const AnsweredExam& exam : reading.exams)
        if (Folded(exam.surname) == wanted && Selected(exam, request.selection)) own.push_back(exam);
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
    return Deliver(*request.html, write, reading.files, out, out, err, "отчёт HTML", own.size());
}

// The question files of the lesson in `folder`, for the analysis's texts.
QuestionFileSource QuestionFilesIn(const std::string& folder) {
    return [folder](int section, std::string& name, std::string& bytes) {
        name = LessonFileIn(folder, exam::QuestionFileName(static_cast<std::size_t>(section)));
        tools::FileRead file = tools::ReadWholeFile(name, tools::LargestQuestionFile);
        if (file.error != 0) return false;
        bytes = std::move(file.bytes);
        return true;
    };
}

// The item analysis of the answers records beside the lessons' journals
// read (ReadJournals), of the tests the selection takes.
// Where there is none, or none can be read, the analysis is empty: the
// results page is then the results alone.
PageAnalysis AnalysisBeside(RecordReading reading, const ReportRequest& request) {
    KeepSelected(reading.exams, request.selection);
    if (reading.exams.empty()) return {};
    return {reading.files.names, AnalyseItems(reading.exams, QuestionFilesIn(reading.lessonFolder))};
}

// Whether a form goes to standard output, which then carries it alone.
bool FormOnStandardOutput(const ReportRequest& request) {
    return request.csv == StandardOutput || request.html == StandardOutput;
}

// The CSV file and the web page asked for. The exit status.
int ExportForms(const ReportRequest& request, const std::vector<ExamResult>& selected, const Reading& reading,
                RecordReading records, bool withFile, std::ostream& out, std::ostream& err) {
    // Confirmations of written files must not mix with a form on standard output.
    std::ostream& notes = FormOnStandardOutput(request) ? err : out;
    int status = StatusDone;
    if (request.csv) {
        const auto write = [&](std::ostream& to) { WriteResultsCsv(selected, withFile, to); };
        status = std::max(status, Deliver(*request.csv, write, reading, out, notes, err, "файл CSV", selected.size(),
                                          request.readable));
    }
    if (request.html) {
        const Summary summary = Summarize(selected);
        const PageFacts facts{reading.names, Now()};
        // The analysis shows every question's key: never on a page for all.
        const PageAnalysis analysis = request.readable ? PageAnalysis{} : AnalysisBeside(std::move(records), request);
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

// The files named on the command line, as `path` takes each (a folder for
// the file in it); none named: the one in the current folder.
std::vector<std::string> GivenFiles(const ReportRequest& request, std::string (*path)(const std::string&)) {
    std::vector<std::string> names;
    for (const std::string& given : request.journals) names.push_back(path(given));
    if (names.empty()) names.push_back(path(std::string(ThisFolder)));
    return names;
}

// The journals read for regrading, each with the record that belongs to it.
struct RegradeReading {
    Reading journals;
    RecordReading records;
    std::vector<std::vector<ExamResult>> results;  // per journal read
    std::vector<std::pair<std::size_t, std::size_t>> exams;  // per journal: its record's tests in records.exams
};

RegradeReading ReadForRegrade(const std::vector<std::string>& names, std::ostream& err) {
    RegradeReading reading;
    for (const std::string& name : names) {
        JournalContents contents;
        {
            const std::optional<std::string> bytes = ReadInto(reading.journals, name, exam::ViewOf::Journal, err);
            if (!bytes) continue;
            contents = ReadJournal(*bytes, name);
        }
        NameBadLines(name, contents, " — не строки журнала", reading.journals, err);
        const std::size_t first = reading.records.exams.size();
        std::size_t tests = 0;
        if (const std::string record = RecordBeside(name); !record.empty())
            tests = AddRecord(record, reading.records, err).value_or(0);
        reading.exams.emplace_back(first, tests);
        reading.results.push_back(std::move(contents.results));
        reading.journals.texts.push_back(std::move(contents.texts));
    }
    // No report goes over a journal or a record read.
    const std::vector<FileIdentity>& records = reading.records.files.identities;
    reading.journals.identities.insert(reading.journals.identities.end(), records.begin(), records.end());
    reading.journals.status = std::max(reading.journals.status, reading.records.files.status);
    return reading;
}

}  // namespace

int RunQuestions(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    RecordReading reading = ReadRecords(GivenFiles(request, RecordPath), err);
    if (reading.files.names.empty()) return reading.files.status;
    WarnOfOpenLessonFiles(reading.files.names, FormOnStandardOutput(request) ? err : out);
    const QuestionFileSource questionFile = QuestionFilesIn(reading.lessonFolder);
    if (request.student) {
        const int status = ReportStudent(reading, AnalyseItems(reading.exams, questionFile), request, out, err);
        return std::max(reading.files.status, status);
    }
    if (request.sheet) {
        KeepSelected(reading.exams, request.selection);
        const auto write = [&](std::ostream& to) { WriteClassSheetCsv(reading.exams, to); };
        return std::max(reading.files.status, Deliver(*request.sheet, write, reading.files, out, out, err,
                                                      "лист класса CSV", reading.exams.size()));
    }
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
    const std::vector<SectionAnalysis> analyses = AnalyseItems(reading.exams, questionFile);
    if (!request.csv && !request.html) {
        PrintQuestions(analyses, reading.exams.size(), all, request, out);
        return reading.files.status;
    }
    return std::max(reading.files.status, ExportQuestionForms(request, analyses, reading, out, err));
}

int RunRegrade(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    const RegradeReading reading = ReadForRegrade(GivenFiles(request, JournalPath), err);
    if (reading.journals.names.empty()) return reading.journals.status;
    WarnOfOpenLessonFiles(reading.journals.names, FormOnStandardOutput(request) ? err : out);
    std::vector<JournalWithRecord> journals;
    for (std::size_t j = 0; j < reading.results.size(); ++j) {
        const auto [first, tests] = reading.exams[j];
        const std::string& name = reading.journals.names[j];
        journals.push_back({name, reading.results[j],
                            std::span<const AnsweredExam>(reading.records.exams).subspan(first, tests), FolderOf(name)});
    }
    const Regrading regrading = Regrade(journals, [](const std::string& folder, int section, std::string& name,
                                                      std::string& bytes) {
        return QuestionFilesIn(folder)(section, name, bytes);
    });
    RegradeReport report{&regrading, {}, journals.size() > 1};
    for (const RegradedTest& test : regrading.tests)
        if (Selected(test.result != nullptr ? static_cast<const ExamHead&>(*test.result) : *test.exam, request.selection))
            report.tests.push_back(&test);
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
    if (!request.csv && !request.html) WriteRegradeText(report, out);
    return status;
}

int RunReport(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    if (request.regrade) return RunRegrade(request, out, err);
    if (request.questions || request.student || request.sheet) return RunQuestions(request, out, err);
    const std::vector<std::string> names = GivenFiles(request, JournalPath);
    RecordReading records;  // kept for the results page alone
    Reading reading = ReadJournals(names, err, request.html ? &records : nullptr);
    if (reading.names.empty()) return reading.status;
    WarnOfOpenLessonFiles(reading.names, FormOnStandardOutput(request) ? err : out);
    const std::size_t all = reading.results.size();
    const std::vector<ExamResult> selected = Select(std::move(reading.results), request.selection);

    int status = reading.status;
    const bool withFile = names.size() > 1;
    const bool exporting = request.csv || request.html;
    if (exporting)
        status = std::max(status, ExportForms(request, selected, reading, std::move(records), withFile, out, err));
    if (!exporting || request.summary) PrintReport(request, selected, all, withFile, out);
    return status;
}

int RunArchive(const ArchiveRequest& request, std::ostream& out, std::ostream& err) {
    const std::string journal = JournalPath(request.journal.empty() ? std::string(ThisFolder) : request.journal);
    WarnOfOpenLessonFiles({journal}, out);
    return ArchiveJournal(journal, out, err);
}

}  // namespace examjournal
