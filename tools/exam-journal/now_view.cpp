/*
 * Gathers what a lesson folder says about its tests and sorts them into in progress, finished and
 * cut off. ReadLessonFiles does the file work: it takes the statuses from the pending folder, then
 * builds the finished tests from the answers record and looks up their grades in the journal.
 * SortLessonNow touches no file; it applies the selection and the clock it is given and drops a
 * status whose test already has a result. Names are compared through Folded wherever two tests or
 * lines are matched by student.
 */
#include "tools/exam-journal/now_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <tuple>

#include "core/lesson_name_match.h"
#include "core/pending.h"
#include "tools/common/files.h"
#include "tools/common/lesson_results.h"
#include "tools/common/utf8.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

namespace {

// The status files of the pending folder.
void ReadPendingFolder(const std::string& folder, LessonFiles& files) {
    const std::string pending = tools::InFolder(folder, exam::PendingFolderName);
    DIR* listing = ::opendir(pending.c_str());
    if (listing == nullptr) {
        // A lesson without the folder has no test running there.
        if (errno != ENOENT) files.problem = pending + ": " + tools::FileErrorText(errno);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(exam::PendingStatusSuffix)) continue;
        // The id is copied out of the entry, because the next readdir may overwrite its name.
        if (const auto status = exam::ReadTestStatusFile(::dirfd(listing), entry->d_name))
            files.statuses.push_back({std::string(name.substr(0, name.size() - exam::PendingStatusSuffix.size())), *status});
        else
            ++files.unreadable;
    }
    ::closedir(listing);
    // readdir promises no order. An id begins with its seconds, so sorting by text gives the order
    // of start as long as those numbers have equally many digits; SortLessonNow keeps this order
    // in its groups.
    std::sort(files.statuses.begin(), files.statuses.end(),
              [](const StatusFile& a, const StatusFile& b) { return a.id < b.id; });
}

using ResultKey = std::tuple<std::u32string, std::u32string, int, int>;

// The file `name` (the journal, or the answers record with ViewOf::Answers)
// as recorded: its bytes, and the lines of the pending results after them,
// read without the lock and without merging (a view changes nothing).
std::optional<std::string> RecordedBytes(const std::string& name, exam::ViewOf of) {
    const JournalFile file = OpenJournalFile(name, false);
    if (!file.problem.empty()) return std::nullopt;
    tools::LessonView view = tools::ReadLessonView(file.fd.Get(), name, of, tools::LargestJournal);
    if (view.error) return std::nullopt;
    return std::move(view.bytes);
}

// The journal's grades by student, section and score, in the journal's order.
std::map<ResultKey, std::vector<int>> JournalGrades(const std::string& folder) {
    std::map<ResultKey, std::vector<int>> grades;
    const std::string name = JournalPath(folder);
    const std::optional<std::string> journal = RecordedBytes(name, exam::ViewOf::Journal);
    // Without a readable journal the map stays empty, and the finished tests are still listed,
    // with grade 0.
    if (!journal) return grades;
    const JournalContents contents = ReadJournal(*journal, name);
    for (const ExamResult& result : contents.results)
        grades[{Folded(result.surname), Folded(result.className), result.section, result.correct}].push_back(
            result.grade);
    return grades;
}

// `date` is taken as year * 10000 + month * 100 + day, and struct tm counts years from 1900 and
// months from 0. A `secondOfDay` of 45296 splits into 12, 34 and 56, that is 12:34:56.
std::int64_t SecondsSince1970(std::uint32_t date, std::uint32_t secondOfDay) {
    std::tm local{};
    local.tm_year = static_cast<int>(date / 10000) - 1900;
    local.tm_mon = static_cast<int>(date / 100 % 100) - 1;
    local.tm_mday = static_cast<int>(date % 100);
    local.tm_hour = static_cast<int>(secondOfDay / 3600);
    local.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    local.tm_sec = static_cast<int>(secondOfDay % 60);
    // -1 lets mktime work out whether daylight saving time was in force; 0 would shift summer
    // times in zones that have it.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Every test of the answers record, each with the grade of its journal line
// (the last line of the same student, section and score not yet taken, as
// both files get their lines in the same order).
void ReadFinished(const std::string& folder, LessonFiles& files) {
    const std::optional<std::string> record = RecordedBytes(RecordPath(folder), exam::ViewOf::Answers);
    files.recordKept = record.has_value();
    if (!files.recordKept) return;
    const RecordContents contents = ReadRecord(*record);
    std::map<ResultKey, std::vector<int>> grades = JournalGrades(folder);
    files.finished.resize(contents.exams.size());
    // Goes from the last test back, taking grades from the end of each list. With journal grades
    // 4, 3, 5 under one key and two such tests in the record, the later test gets 5 and the
    // earlier 3; the 4, say from a test older than the record, stays unused.
    for (std::size_t i = contents.exams.size(); i-- > 0;) {
        const AnsweredExam& exam = contents.exams[i];
        FinishedTest& test = files.finished[i];
        test = {std::string(exam.surname), std::string(exam.className), exam.section, exam.Correct(), exam.count, 0,
                SecondsSince1970(exam.date, exam.time), exam.minutes, exam.seconds, exam.timeUp};
        const auto found = grades.find({Folded(exam.surname), Folded(exam.className), exam.section, exam.Correct()});
        // A key stays in the map after its last grade is taken, and back() on an empty vector is
        // undefined.
        if (found == grades.end() || found->second.empty()) continue;
        test.grade = found->second.back();
        found->second.pop_back();
    }
}

bool Taken(std::string_view surname, std::string_view className, int section, const Selection& selection) {
    return Selected(ExamHead{surname, className, static_cast<std::uint8_t>(section)}, selection);
}

RunningTest RunningFrom(const exam::TestStatus& status, std::int64_t now) {
    // A status stamped later than `now` counts as fresh instead of adding time. If 300 seconds
    // were left 20 seconds ago, 280 are left now; after 400 seconds it is 0.
    const std::int64_t since = std::max<std::int64_t>(0, now - status.updatedAt);
    return {tools::Utf8FromCp866(status.surname), tools::Utf8FromCp866(status.className), status.section,
            status.question, status.questionCount, status.startedAt,
            std::max<std::int64_t>(0, status.secondsLeft - since)};
}

// Whether a finished test is the one a status file was kept for.
bool Finishes(const FinishedTest& test, const RunningTest& running) {
    // The end must not lie before the start, or an earlier test of the same section by the same
    // student would hide the one now running.
    return test.section == running.section && test.endedAt >= running.startedAt &&
           Folded(test.surname) == Folded(running.surname) && Folded(test.className) == Folded(running.className);
}

bool SameDay(std::int64_t a, std::int64_t b) {
    const auto day = [](std::int64_t t) {
        const std::time_t time = static_cast<std::time_t>(t);
        std::tm local{};
        ::localtime_r(&time, &local);
        // The day of the year repeats, so the year is compared with it.
        return std::tuple(local.tm_year, local.tm_yday);
    };
    return day(a) == day(b);
}

}  // namespace

LessonFiles ReadLessonFiles(const std::string& folder) {
    LessonFiles files;
    // The statuses are read before the results. A program commits its result first and removes its
    // status afterwards, so a test ending between the two reads can still be found in the record;
    // in the other order it could be missing from both.
    ReadPendingFolder(folder, files);
    ReadFinished(folder, files);
    return files;
}

LessonNow SortLessonNow(const LessonFiles& files, const Selection& selection, std::int64_t now) {
    LessonNow lesson;
    lesson.unreadable = files.unreadable;
    lesson.recordKept = files.recordKept;
    lesson.problem = files.problem;
    for (const FinishedTest& test : files.finished)
        if (SameDay(test.endedAt, now) && Taken(test.surname, test.className, test.section, selection))
            lesson.finished.push_back(test);
    // Stable, so tests that ended in the same second keep the record's order.
    std::stable_sort(lesson.finished.begin(), lesson.finished.end(),
                     [](const FinishedTest& a, const FinishedTest& b) { return a.endedAt < b.endedAt; });
    for (const StatusFile& file : files.statuses) {
        const RunningTest running = RunningFrom(file.status, now);
        if (!Taken(running.surname, running.className, running.section, selection)) continue;
        // Looks through every test of the record, not just today's, so a status left over from
        // yesterday's finished test is not shown as a cut-off one.
        if (std::any_of(files.finished.begin(), files.finished.end(),
                        [&](const FinishedTest& test) { return Finishes(test, running); }))
            continue;
        const bool cutOff = !exam::WithinTimeLimit(file.status, now);
        (cutOff ? lesson.interrupted : lesson.inProgress).push_back(running);
    }
    return lesson;
}

}  // namespace examjournal
