#include "tools/exam-journal/report_reading.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "base/file_id.h"
#include "core/lesson_name_match.h"
#include "tools/common/files.h"
#include "tools/common/lesson_results.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/journal_record.h"
#include "tools/exam-journal/time_up.h"

namespace examjournal {

namespace {

using tools::Counted;
using tools::FileErrorText;

// The file whole. A lesson's journal or answers record with the folder of
// pending results beside it: merged first where the journal's lock comes at
// once, else read as the consistent view (tools/common/lesson_results.h),
// never waiting on a program that holds the lock. Any other file is read
// under a shared lock, so that a line a program is appending at that moment
// (one that takes the lock to write in place) is either all there or not
// yet; where the lock cannot be had (a file system without locks, a program
// holding it too long) it is read all the same. Empty, or a Russian reason.
struct PendingProblems {
    std::vector<std::string> damaged;
    std::vector<exam::UnreadablePending> unreadable;
};

std::string ReadWhole(const std::string& name, exam::ViewOf of, std::string& bytes, FileIdentity& identity,
                      PendingProblems& problems) {
    const JournalFile file = OpenJournalFile(name, false);
    if (!file.problem.empty()) return file.problem;
    identity = {tui::FileId::Of(file.info)};
    const std::string pending = tools::PendingFolderOf(name);
    struct stat folder {};
    if (pending.empty() || ::stat(pending.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        LockJournalFile(file, Lock::Shared);
        if (const tools::FileError error = ReadJournalFile(file, bytes))
            return "не удаётся прочитать: " + FileErrorText(error);
        return {};
    }
    tools::LessonView view = tools::ReadLessonFile(file.fd.Get(), name, of, tools::LargestJournal);
    if (view.error) return "не удаётся прочитать: " + FileErrorText(view.error);
    bytes = std::move(view.bytes);
    problems.damaged = std::move(view.damaged);
    problems.unreadable = std::move(view.unreadable);
    return {};
}

// Reads the file `name` whole and counts it among those read; what cannot be
// read is named on `err` and makes the status a failure. The bytes, or
// nothing.
std::optional<std::string> ReadInto(Reading& files, const std::string& name, exam::ViewOf of, std::ostream& err) {
    std::string bytes;
    FileIdentity identity;
    PendingProblems pending;
    if (const std::string problem = ReadWhole(name, of, bytes, identity, pending); !problem.empty()) {
        err << name << ": " << problem << "\n";
        files.status = StatusFailed;
        return std::nullopt;
    }
    // Damaged pending files and those that cannot be read are never
    // counted: each is named where its lesson's file is read, and the
    // others count all the same.
    const std::string pendingFolder = tools::PendingFolderOf(name);
    for (const std::string& file : pending.damaged)
        err << tools::InFolder(pendingFolder, file) << ": " << tools::DamagedPendingText << "\n";
    if (!pending.damaged.empty()) files.status = std::max(files.status, StatusSkippedLines);
    for (const exam::UnreadablePending& file : pending.unreadable)
        err << "Внимание: " << tools::InFolder(pendingFolder, file.name) << ": " << tools::UnreadablePendingText(file.error)
            << "\n";
    if (!pending.unreadable.empty()) files.status = StatusFailed;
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

}  // namespace

RecordReading ReadRecords(const std::vector<std::string>& names, std::ostream& err) {
    RecordReading reading;
    for (const std::string& name : names) AddRecord(name, reading, err);
    return reading;
}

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
            reading.identities.push_back({tui::FileId::Of(record), true});
        AppendAll(reading.results, std::move(contents.results));
        reading.texts.push_back(std::move(contents.texts));
    }
    return reading;
}

QuestionFileSource QuestionFilesIn(const std::string& folder) {
    return [folder](int section, std::string& name, std::string& bytes) {
        name = LessonFileIn(folder, exam::QuestionFileName(static_cast<std::size_t>(section)));
        tools::FileRead file = tools::ReadWholeFile(name, tools::LargestQuestionFile);
        if (file.error) return false;
        bytes = std::move(file.bytes);
        return true;
    };
}

std::vector<std::string> GivenFiles(const ReportRequest& request, std::string (*path)(const std::string&)) {
    std::vector<std::string> names;
    for (const std::string& given : request.journals) names.push_back(path(given));
    if (names.empty()) names.push_back(path(std::string(ThisFolder)));
    return names;
}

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

}  // namespace examjournal
