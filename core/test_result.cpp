#include "core/test_result.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "core/error_numbers.h"
#include "core/lab_group.h"
#include "core/lesson_file_lookup.h"
#include "core/lesson_file_open.h"
#include "core/lesson_modes.h"
#include "core/pending.h"
#include "core/system_error_words.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

struct TestResultState {
    int lessonFolder = -1;  // the folder the program was started in
    int pending = -1;       // its ball.d
    int temporary = -1;     // the test's <id>.tmp until the commit
    PendingId id;
    bool committed = false;
    bool answersKept = false;     // the result holds an answers line
    bool answersLeftOut = false;  // the merge could not open the record for it
    bool noLocks = false;         // the journal's file system keeps no locks
};

TestResultState Result;

void CloseDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

FileOutcome Failed(int err) { return SystemFailure(err, Transfer::Write); }

// A checked lesson whose ball.d is missing or may not be used: error 3,
// with `why` for the line that gives the command which prepares it.
FileOutcome PendingFolderRefused(std::string why) {
    FileOutcome outcome = Failure(PathNotFound, 0, FileCause::PendingFolderRefused);
    outcome.detail = std::move(why);
    return outcome;
}

// ball.d of the lesson folder, made where the folder is a plain one and has
// none: with the folder's own permission bits, so that whoever may write
// the lesson may write its results. -1 with errno set.
int OpenPendingFolder(int folder, bool checked) {
    const std::string name(PendingFolderName);
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (checked ? O_NOFOLLOW : 0);
    {
        const LabGroupTaken group;
        const int fd = RetryInterrupted([&] { return ::openat(folder, name.c_str(), flags); });
        if (fd >= 0 || errno != ENOENT || checked) return fd;
    }
    struct stat lesson {};
    if (::fstat(folder, &lesson) != 0) return -1;
    const mode_t mode = lesson.st_mode & 07777;
    if (::mkdirat(folder, name.c_str(), mode) != 0 && errno != EEXIST) return -1;
    ::fchmodat(folder, name.c_str(), mode, 0);  // the umask takes nothing
    return RetryInterrupted([&] { return ::openat(folder, name.c_str(), flags); });
}


// The test's share of a lesson file, reserved at its end. 0 or the errno.
int ReserveShare(std::string_view name, LessonFile kind) {
    const OpenedLessonFile opened = OpenLessonFile(name, kind, O_WRONLY | O_APPEND, false);
    if (opened.fd < 0) return 0;  // the journal's check has spoken; a record that is not there keeps nothing
    const int err = ReserveAtEnd(opened.fd, SharedReserve);
    ::close(opened.fd);
    return err;
}

bool DiskIsFull(int err) { return err == ENOSPC || err == EDQUOT; }

// Whether this user may read the plain lesson's journal. One that students
// may append to but not read (0620, 0622) keeps the old way: a result file
// in ball.d would be the student's own, which the journal's owner could not
// read, and the student's program could never merge it.
bool JournalReadable(int folder) {
    const std::string name(FindLessonFile(JournalName).View());
    return ::faccessat(folder, name.c_str(), R_OK, AT_EACCESS) == 0;
}

// Whether the file system of the journal refuses locks (ENOLCK: a share
// without a lock service; EOPNOTSUPP), tried with a shared lock let go at
// once. A journal that cannot be opened now counts as keeping them: the
// merge's own open says why.
bool JournalKeepsNoLocks() {
    const OpenedLessonFile journal = OpenLessonFile(FindLessonFile(JournalName), LessonFile::Journal, O_RDWR | O_APPEND, false);
    if (journal.fd < 0) return false;
    const bool none = RetryInterrupted([&] { return ::flock(journal.fd, LOCK_SH | LOCK_NB); }) != 0 &&
                      (errno == ENOLCK || errno == EOPNOTSUPP);
    ::close(journal.fd);  // lets the lock go
    return none;
}

void RemoveTemporary() {
    if (Result.pending < 0) return;
    const std::string name(PendingName(Result.id, PendingTemporarySuffix).View());
    const LabGroupTaken group;
    ::unlinkat(Result.pending, name.c_str(), 0);
}

}  // namespace

// The mode of the test's own file: the lab group's 0640 in a protected
// install, elsewhere the journal's own, so that whoever may read the
// journal may read the results on their way into it.
mode_t TestResultFileMode() {
    if (ProtectedInstall()) return LessonQuestionMode;
    struct stat journal {};
    if (LessonFileIdentity(FindLessonFile(JournalName), journal) != 0) return 0644;
    return (journal.st_mode & 0666) | S_IRUSR | S_IWUSR;
}

FileOutcome StartTestResult() {
    ResetTestResult();
    const bool checked = LessonFilesChecked();
    Result.lessonFolder = OpenLessonFolder();
    if (Result.lessonFolder < 0) return {};  // the journal's own open reports it
    if (!checked && !JournalReadable(Result.lessonFolder)) {
        ResetTestResult();
        return {};  // a journal students may append to but not read: the old way
    }
    Result.pending = OpenPendingFolder(Result.lessonFolder, checked);
    if (Result.pending < 0) {
        const int err = errno;
        if (checked) {
            ResetTestResult();
            return PendingFolderRefused(err == ENOENT ? std::string("её нет") : SystemErrorText(err));
        }
        ResetTestResult();
        return {};  // a plain folder that gets no ball.d: the old way
    }
    if (const std::string_view refusal = PendingFolderRefusal(Result.pending); !refusal.empty()) {
        FileOutcome refused = PendingFolderRefused(std::string(refusal));
        ResetTestResult();
        return refused;
    }
    Result.id = MakePendingId();
    {
        const LabGroupTaken group;
        Result.temporary = CreatePendingTemporary(Result.pending, Result.id, TestResultFileMode());
    }
    if (Result.temporary < 0) {
        const int err = errno;
        if (DiskIsFull(err) || checked) {
            ResetTestResult();
            return Failed(err);
        }
        ResetTestResult();
        return {};  // a ball.d this user may not write, in a plain folder: the old way
    }
    // The merge's next intent gets its room now too, so that a merge on a
    // disk filled meanwhile still can say what it does.
    {
        const std::string intent(MergeIntentNewName);
        const LabGroupTaken group;
        const int fd = RetryInterrupted([&] {
            return ::openat(Result.pending, intent.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            TestResultFileMode());
        });
        if (fd >= 0) {
            ReserveAtEnd(fd, PendingReserve);
            ::close(fd);
        }
    }
    Result.noLocks = JournalKeepsNoLocks();
    // The running test's status file "<id>.now" is made beside it by the
    // status keeper, with TestResultId() and PendingFolderOfTest().
    for (const auto& [name, kind] : {std::pair{JournalName, LessonFile::Journal}, std::pair{AnswersName, LessonFile::Answers}}) {
        if (const int err = ReserveShare(FindLessonFile(name), kind); DiskIsFull(err)) {
            RemoveTemporary();
            ResetTestResult();
            return Failed(err);
        }
    }
    return {};
}

bool ResultPending() { return Result.pending >= 0 && (Result.temporary >= 0 || Result.committed); }

std::string_view TestResultId() { return ResultPending() ? std::string_view(Result.id) : std::string_view{}; }

int PendingFolderOfTest() { return ResultPending() ? Result.pending : -1; }

FileOutcome WriteTestResult(std::string_view journalLine, std::string_view answersLine) {
    std::string bytes(journalLine);
    bytes += answersLine;
    Result.answersKept = !answersLine.empty();
    if (const int err = WritePending(Result.temporary, bytes)) {
        CloseDescriptor(Result.temporary);
        RemoveTemporary();
        return Failed(err);
    }
    return {};
}

FileOutcome CommitTestResult() {
    int err = 0;
    {
        const LabGroupTaken group;  // the rename in the folder
        err = CommitWritten(Result.pending, Result.temporary, Result.id);
    }
    CloseDescriptor(Result.temporary);
    if (err != 0) {
        RemoveTemporary();
        return Failed(err);
    }
    Result.committed = true;
    return {};
}

MergeTry MergeTestResult() {
    const OpenedLessonFile journal = OpenLessonFile(FindLessonFile(JournalName), LessonFile::Journal, O_RDWR | O_APPEND, false);
    if (journal.fd < 0) return MergeTry::Pending;
    // The record, where one stands: one that cannot be opened (a FIFO, not
    // writable) keeps every result pending until it can take their answers
    // lines with them. One deleted during the test takes no lines, and its
    // old way says so.
    int answers = -1;
    struct stat record {};
    const LessonFileName recordName = FindLessonFile(AnswersName);
    if (LessonFileIdentity(recordName, record) != ENOENT) {
        answers = OpenLessonFile(recordName, LessonFile::Answers, O_RDWR | O_APPEND, false).fd;
        if (answers < 0) {
            ::close(journal.fd);
            return MergeTry::Pending;
        }
    } else {
        Result.answersLeftOut = Result.answersKept;
    }
    MergeTry tried = MergeTry::Merged;
    if (RetryInterrupted([&] { return ::flock(journal.fd, LOCK_EX | LOCK_NB); }) != 0) {
        tried = errno == ENOLCK || errno == EOPNOTSUPP ? MergeTry::NoLocks : MergeTry::Pending;
    } else {
        MergeFiles files;
        files.pendingFolder = Result.pending;
        files.journal = journal.fd;
        files.answers = answers;
        files.lessonFolder = Result.lessonFolder;
        files.journalName = journal.name;
        files.followLink = !LessonFilesChecked();
        files.intentMode = TestResultFileMode();
        const LabGroupTaken group;  // creating, renaming and removing in the folder
        MergePending(files);
    }
    ::close(journal.fd);
    if (answers >= 0) ::close(answers);
    return tried;
}

bool AnswersLeftOut() { return Result.answersLeftOut; }

bool ResultGoesStraightIn() { return ResultPending() && !Result.committed && Result.noLocks; }

void DiscardTestResult() {
    CloseDescriptor(Result.temporary);
    RemoveTemporary();
}

void ResetTestResult() {
    CloseDescriptor(Result.temporary);
    CloseDescriptor(Result.pending);
    CloseDescriptor(Result.lessonFolder);
    Result.id.Clear();
    Result.committed = false;
    Result.answersKept = false;
    Result.answersLeftOut = false;
    Result.noLocks = false;
}

}  // namespace exam
