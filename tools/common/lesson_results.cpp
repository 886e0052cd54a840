/*
 * Moves pending test results into a lesson's journal and answers record, and reads either file
 * with the results still pending added at its end. A merge goes in a fixed order, which MergeFirst
 * follows: OpenLessonMerge opens the folders and files, LockForMerge locks the journal, and
 * MergeLocked hands the descriptors to exam::MergePending. LessonMerge owns those descriptors, so
 * the lock lasts no longer than it does. ReadLessonFile tries a merge and then builds the view,
 * which does not depend on the merge having worked.
 */
#include "tools/common/lesson_results.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>

#include "core/journal_format.h"
#include "core/limits.h"
#include "core/lesson_name_match.h"
#include "base/system_calls.h"

namespace tools {

namespace {

using tui::RetryInterrupted;

std::string TakenIn(const std::string& folder, std::string_view name) {
    return std::string(exam::TakenName(exam::MatchLessonName(folder.c_str(), name), name).View());
}

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// O_APPEND puts each write at the file's current end. O_NONBLOCK and O_NOCTTY are for a name that
// turns out to be a device or FIFO, which is known only after the open.
constexpr int AppendFlags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// A file the merge may append to: a regular one, opened for appending.
int OpenForAppending(int folder, const std::string& name) {
    const int fd = RetryInterrupted([&] { return ::openat(folder, name.c_str(), AppendFlags); });
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself; callers read the reason from errno.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// What goes before pending lines appended to `bytes` so that they start a
// line of their own, as the merge puts it: nothing after a line end, or
// after end-of-file marks that follow one; LF after a CR; else CR LF.
std::string_view LeadFor(std::string_view bytes) {
    // "a\r\n" needs nothing, since the search starts past its end and finds no other character;
    // "a\r" needs LF; "a\nb" needs a full line end, because "b" stands after the last LF.
    if (bytes.empty()) return {};
    const std::size_t lastLineFeed = bytes.rfind('\n');
    const std::size_t after = lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1;
    if (bytes.find_first_not_of(exam::EndOfFileMark, after) == std::string_view::npos) return {};
    return bytes.back() == '\r' ? std::string_view("\n") : exam::JournalLineEnd;
}

// Both the clearing and the seek are needed: ReadToEnd starts at the current offset, appends, and
// counts what the string already holds towards the limit.
FileError ReadWhole(int fd, std::string& bytes, std::size_t largest) {
    bytes.clear();
    if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
    return ReadToEnd(fd, bytes, largest);
}

}  // namespace

// An empty answer means that the file is neither the journal nor the answers record of its folder.
// The functions below take it as a sign that no pending results belong to the file.
std::string PendingFolderOf(const std::string& file) {
    const std::string folder = FolderOf(file);
    const std::string_view name = BaseName(file);
    if (name != TakenIn(folder, exam::JournalName) && name != TakenIn(folder, exam::AnswersName)) return {};
    return InFolder(folder, exam::PendingFolderName);
}

// Given the answers record, this still leads to the journal, because the merge lock is taken on
// the journal whichever file is being read.
std::string LessonJournalOf(const std::string& file) {
    const std::string folder = FolderOf(file);
    return InFolder(folder, TakenIn(folder, exam::JournalName));
}

LessonMerge OpenLessonMerge(const std::string& journal) {
    LessonMerge files;
    // Returns with no error and no pending folder open, which MergeFirst takes as nothing to
    // merge.
    if (PendingFolderOf(journal).empty()) return files;
    const std::string folder = FolderOf(journal);
    files.journalName = std::string(BaseName(journal));
    files.lesson = Descriptor(RetryInterrupted([&] { return ::open(folder.c_str(), DirectoryFlags); }));
    if (files.lesson.Get() < 0) {
        files.error = errno;
        return files;
    }
    const std::string pendingName(exam::PendingFolderName);
    // Opened relative to the lesson folder's descriptor, so both stay in the same folder even if
    // its path is renamed. A symbolic link in place of the pending folder is an error, not
    // followed.
    files.pending = Descriptor(RetryInterrupted(
        [&] { return ::openat(files.lesson.Get(), pendingName.c_str(), DirectoryFlags | O_NOFOLLOW); }));
    if (files.pending.Get() < 0) {
        // No pending folder (yet): nothing was ever left pending here.
        if (errno != ENOENT) files.error = errno;
        return files;
    }
    // The folder's mode also decides that of the intent file: 0770 gives 0660, and 0550 gives 0440
    // with the owner's write bit added, 0640.
    struct stat pending {};
    if (::fstat(files.pending.Get(), &pending) != 0) {
        files.error = errno;
        return files;
    }
    // The intent is read, and its file written again, by everyone who may
    // merge: those who may change the folder.
    files.intentMode = (pending.st_mode & 0666) | S_IWUSR;
    // AT_EACCESS asks for the effective ids, the ones the later file operations are judged by;
    // without it the real ids would be checked. Adding and removing entries in a folder takes both
    // write and search permission.
    if (::faccessat(files.lesson.Get(), pendingName.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        files.error = errno;
        return files;
    }
    files.journal = Descriptor(OpenForAppending(files.lesson.Get(), files.journalName));
    if (files.journal.Get() < 0) {
        files.error = errno;
        return files;
    }
    // A record that is there but cannot be appended to stops the merge: its
    // lines would be lost with the pending files.
    const std::string record = TakenIn(folder, exam::AnswersName);
    // A record that is not there leaves `answers` unopened without an error. Links are not
    // followed here, so a dangling link counts as present and its failed opening stops the merge.
    struct stat info {};
    if (::fstatat(files.lesson.Get(), record.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        files.answers = Descriptor(OpenForAppending(files.lesson.Get(), record));
        if (files.answers.Get() < 0) files.error = errno;
    }
    return files;
}

// Polls without blocking, since a blocking flock has no time limit. The first try comes before the
// clock is looked at, so a wait of zero still makes one attempt. An interrupted try counts as busy
// and is repeated until the time is up.
int LockForMerge(int journal, std::chrono::milliseconds wait) {
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(journal, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (std::chrono::steady_clock::now() >= giveUp) return EWOULDBLOCK;
        std::this_thread::sleep_for(MergeRetry);
    }
}

// The caller must already hold the lock. A flock belongs to one opening of the file, so a caller
// that locked a journal descriptor of its own passes it as `journal`; a negative number means the
// one in `files` was locked.
exam::MergeOutcome MergeLocked(const LessonMerge& files, int journal) {
    exam::MergeFiles merge;
    merge.pendingFolder = files.pending.Get();
    merge.journal = journal >= 0 ? journal : files.journal.Get();
    merge.answers = files.answers.Get();
    merge.lessonFolder = files.lesson.Get();
    merge.journalName = files.journalName;
    merge.followLink = true;
    merge.intentMode = files.intentMode;
    return exam::MergePending(merge);
}

MergeAttempt MergeFirst(const std::string& journal, std::chrono::milliseconds wait) {
    MergeAttempt attempt;
    const LessonMerge files = OpenLessonMerge(journal);
    // Tested before the error case, as a lesson without a pending folder is no failure: the
    // attempt keeps its initial result.
    if (files.pending.Get() < 0 && !files.error) return attempt;
    if (files.error) {
        attempt.result = MergeAttempt::Result::NotAllowed;
        attempt.error = files.error;
        return attempt;
    }
    if (const int error = LockForMerge(files.journal.Get(), wait); error != 0) {
        // Busy means another holder kept the lock for the whole wait; any other errno means that
        // locking itself failed.
        attempt.result = error == EWOULDBLOCK ? MergeAttempt::Result::Busy : MergeAttempt::Result::NoLocks;
        attempt.error = error;
        return attempt;
    }
    attempt.outcome = MergeLocked(files);
    attempt.error = attempt.outcome.error;
    attempt.result = !attempt.error ? MergeAttempt::Result::Merged : MergeAttempt::Result::Failed;
    return attempt;  // the lock goes with the descriptor
}

LessonView ReadLessonView(int fd, const std::string& name, exam::ViewOf of, std::size_t largest) {
    LessonView view;
    const std::string pendingFolder = PendingFolderOf(name);
    const Descriptor pending(pendingFolder.empty() ? -1 : RetryInterrupted([&] {
        return ::open(pendingFolder.c_str(), DirectoryFlags | O_NOFOLLOW);
    }));
    if (pending.Get() < 0) {
        view.error = ReadWhole(fd, view.bytes, largest);
        return view;
    }
    exam::PendingView read = exam::ReadPendingView(fd, pending.Get(), of, largest);
    if (read.error != 0) {
        // EFBIG here means over `largest`. Left as an errno, it would be worded as the system's
        // limit on file size.
        view.error = read.error == EFBIG ? FileTooLarge : FileError(read.error);
        return view;
    }
    view.bytes = std::move(read.bytes);
    view.damaged = std::move(read.damaged);
    view.unreadable = std::move(read.unreadable);
    // Only the first pending line needs a lead; the others follow it directly. With "a" in the
    // file and two pending lines, the view is "a", a line end, then both lines, and `pending` is
    // 2. Results with no line for this kind of file are not counted.
    bool first = true;
    for (const exam::PendingResult& result : read.pending) {
        const std::string& line = of == exam::ViewOf::Journal ? result.journalLine : result.answersLine;
        if (line.empty()) continue;
        if (first) view.bytes += LeadFor(view.bytes);
        first = false;
        view.bytes += line;
        ++view.pending;
    }
    // Checked again because the lines added above may take a file that was within the limit past
    // it.
    if (view.bytes.size() > largest) view.error = FileTooLarge;
    return view;
}

std::string UnreadablePendingText(int error) {
    return "не удаётся прочитать результат теста: " + FileErrorText(error) +
           " — он не учтён и в журнал не переносится, пока его нельзя прочитать; проверьте права файла";
}

LessonView ReadLessonFile(int fd, const std::string& name, exam::ViewOf of, std::size_t largest) {
    // The outcome is dropped on purpose: whatever could not be merged is still in the pending
    // folder, where ReadLessonView looks next. The merge locks a descriptor of its own, so a
    // caller holding a flock on the journal through `fd` would only make it wait and give up as
    // busy.
    if (!PendingFolderOf(name).empty()) MergeFirst(LessonJournalOf(name), ReportMergeWait);
    return ReadLessonView(fd, name, of, largest);
}

}  // namespace tools
