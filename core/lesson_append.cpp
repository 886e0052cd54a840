#include "core/lesson_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <string>

#include "core/error_numbers.h"
#include "core/journal_format.h"
#include "core/lab_group.h"
#include "core/lesson_file_open.h"
#include "core/pending.h"
#include "core/limits.h"
#include "tui/program_exit.h"
#include "base/file_id.h"
#include "base/system_calls.h"

namespace exam {

namespace {

constexpr off_t EndWindow = 128;  // the file's last bytes, looked at for how it ends

constexpr unsigned LockPause = 50;         // ms between two tries of the lock
constexpr int NameRounds = 5;              // opens by name before a file that keeps moving counts as lost

// The whole write: the line end a file without one at its end gets first, and the line.
using WholeWrite = tui::Text<JournalLineEnd.size() + LongestAppendedLine>;

using tui::RetryInterrupted;
using tui::SameFile;

// A failed system call: the error number for the system's answer, and the answer.
FileOutcome Failed(int err) { return SystemFailure(err, Transfer::Write); }

// The file kept being replaced under its name (NameRounds opens by name).
FileOutcome KeptReplaced() { return Failure(HardwareFailure, 0, FileCause::KeptReplaced); }

bool RegularFile(int fd, off_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = info.st_size;
    return true;
}

}  // namespace

// The outcome for the file under the name it was opened under.
FileOutcome LessonAppend::Named(FileOutcome outcome) const { return OfFile(outcome, openedName_); }

// Every open of the file goes through here: relative to the lesson folder,
// under the name it stands under there, with the lab group around the open,
// never created; what is no such file of the lesson (a folder, a FIFO, not
// the lesson's) is refused as a file that may not be written (see
// OpenLessonFile). The descriptor, or -1 with errno set.
int LessonAppend::OpenFile(int flags) {
    const OpenedLessonFile opened = OpenLessonFile(file_.name, file_.kind, flags, file_.noteRefusals);
    const int err = errno;  // the open's answer, whatever keeping the refusal does
    openedName_ = opened.name;
    refusal_ = opened.refusal;
    errno = err;
    return opened.fd;
}

// What the name opened last stands for now: 0 and its identity, or the errno.
int LessonAppend::NameIdentity(struct stat& info) const { return LessonFileIdentity(openedName_, info); }

void LessonAppend::CloseFile() {
    if (fd_ >= 0) ::close(fd_);  // lets the lock go with it
    fd_ = -1;
    readable_ = false;
    locked_ = false;
    lineStart_ = 0;
    lineEnd_ = 0;
}

// For appending, and for reading as well where that is allowed (a 0622
// journal lets students append but not read).
FileOutcome LessonAppend::OpenForTheLine() {
    int fd = OpenFile(O_RDWR | O_APPEND);
    bool readable = true;
    if (fd < 0 && errno == EACCES) {
        fd = OpenFile(O_WRONLY | O_APPEND);
        readable = false;
    }
    if (fd < 0) return Failed(errno);
    fd_ = fd;
    readable_ = readable;
    return {};
}

// The shared lock, in short tries that never wait, with the keyboard read in
// between (the break key ends the program there). Only a program that
// rewrites the file holds it exclusive, and not for long. No error with the
// lock, or without one where the file system has none; busy when it did not
// come.
FileOutcome LessonAppend::TakeLock() {
    for (unsigned waited = 0;; waited += LockPause) {
        if (RetryInterrupted([&] { return ::flock(fd_, LOCK_SH | LOCK_NB); }) == 0) {
            locked_ = true;
            return {};
        }
        if (errno == ENOLCK || errno == EOPNOTSUPP) return {};
        if (errno != EWOULDBLOCK) return Failed(errno);
        if (waited >= LessonLockWait) return Failure(HardwareFailure, 0, FileCause::LockHeld);
        file_.pauseBetweenTries(LockPause);
    }
}

// Opens the file by name and locks it, until the locked file is the one
// that still stands under the name: another may have been saved over it, or
// it may have been deleted, while the lock was waited for.
FileOutcome LessonAppend::OpenAndLock() {
    for (int round = 0; round < NameRounds; ++round) {
        if (const FileOutcome opened = OpenForTheLine(); opened.Failed()) return opened;
        if (const FileOutcome lock = TakeLock(); lock.Failed()) {
            CloseFile();
            return lock;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd_, &locked) != 0) {
            const int err = errno;
            CloseFile();
            return Failed(err);
        }
        if (const int err = NameIdentity(named)) {
            CloseFile();
            return Failed(err);
        }
        if (SameFile(locked, named)) return {};
        CloseFile();
    }
    return KeptReplaced();
}

// What goes in front of the line so that it starts a line of its own: a
// line end when the file ends inside a line (a teacher's last line typed
// without one, or rubbish after a mark), nothing after a line end or after
// end-of-file marks that follow one (readers skip marks at a line's start).
// A file that cannot be read (0622) gets nothing.
std::string_view LessonAppend::LineEndNeeded() const {
    off_t size = 0;
    if (!readable_ || !RegularFile(fd_, size) || size == 0) return {};
    const off_t from = std::max<off_t>(0, size - EndWindow);
    std::array<char, EndWindow> tail{};
    const ssize_t got =
        RetryInterrupted([&] { return ::pread(fd_, tail.data(), static_cast<std::size_t>(size - from), from); });
    if (got <= 0) return {};
    const auto end = tail.begin() + got;
    const auto lastLineFeed = std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(tail.begin()), '\n');
    const bool lineFeedSeen = lastLineFeed.base() != tail.begin();
    const bool onlyMarksAfter = std::all_of(lastLineFeed.base(), end, [](char ch) { return ch == EndOfFileMark; });
    if (onlyMarksAfter && (lineFeedSeen || from == 0)) return {};
    return *(end - 1) == '\r' ? JournalLineEnd.substr(1) : JournalLineEnd;
}

// Whether `bytes` more fit in the open file under the file size limit as
// it stands (RaiseFileSizeLimit first).
bool LessonAppend::FitsUnderSizeLimit(std::size_t bytes) const {
    rlimit limit{};
    off_t size = 0;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || !RegularFile(fd_, size))
        return true;
    return static_cast<rlim_t>(size) + bytes <= limit.rlim_cur;
}

// Takes the line back out after a failure, without moving a byte of anyone
// else's: its own bytes, and only those, become end-of-file marks, which
// every reader skips at the start of a line. The file is never shortened or
// rewritten here, so nothing another program appended meanwhile is lost.
void LessonAppend::TakeLineBack() {
    off_t size = 0;
    if (!RegularFile(fd_, size) || lineEnd_ <= lineStart_ || lineEnd_ > size) return;
    std::array<char, LongestAppendedLine> marks{};
    marks.fill(EndOfFileMark);
    const auto count = std::min(static_cast<std::size_t>(lineEnd_ - lineStart_), marks.size());
    // The descriptor is this program's alone; without O_APPEND the write goes
    // where it is told.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_APPEND) != 0) return;
    RetryInterrupted([&] { return ::pwrite(fd_, marks.data(), count, lineStart_); });
    ::fcntl(fd_, F_SETFL, flags);
}

// The line into the file under its name: opened, locked (shared), one write
// at its end. Nothing that was in the file is moved. The file stays open and
// locked for Close.
FileOutcome LessonAppend::AppendLine() {
    if (const FileOutcome opened = OpenAndLock(); opened.Failed()) return opened;
    if (!locked_) {
        // Said once at the end, when the screen is gone: the teacher learns
        // why the lines go in without the lock.
        tui::NoteOnLeaving(std::string(openedName_.View()) + std::string(file_.noLockNote));
    }
    const std::string_view lineEnd = LineEndNeeded();
    WholeWrite whole;
    whole.Append(lineEnd);
    whole.Append(line_);
    RaiseFileSizeLimit();
    if (!FitsUnderSizeLimit(whole.Size())) {
        CloseFile();
        return Failure(DiskFull, EFBIG);  // what the write would have answered
    }
    const ssize_t written = RetryInterrupted([&] { return ::write(fd_, whole.View().data(), whole.Size()); });
    const int err = errno;
    // Where the write put the bytes: the descriptor's offset stands just
    // after them, whatever other programs appended before or after.
    if (written > 0) {
        const off_t after = ::lseek(fd_, 0, SEEK_CUR);
        lineEnd_ = after;
        lineStart_ = std::min(after, after - written + static_cast<off_t>(lineEnd.size()));
    }
    if (written == static_cast<ssize_t>(whole.Size())) return {};
    // No part of a line may stay behind.
    if (written > 0) TakeLineBack();
    CloseFile();
    return written < 0 ? Failed(err) : Failure(DiskFull);
}

// How often the line stands in the open file up to its end; 0 when the file
// cannot be read. Read in pieces through one buffer, the last bytes of each
// piece kept in front of the next so that no line is missed across them.
int LessonAppend::CountLine(int fd, off_t end) const {
    std::array<char, 4096 + LongestAppendedLine> buffer{};
    std::size_t kept = 0;
    int found = 0;
    for (off_t at = 0; at < end;) {
        const auto room = std::min<off_t>(static_cast<off_t>(buffer.size() - kept), end - at);
        const ssize_t got =
            RetryInterrupted([&] { return ::pread(fd, buffer.data() + kept, static_cast<std::size_t>(room), at); });
        if (got <= 0) break;
        at += got;
        const std::string_view piece(buffer.data(), kept + static_cast<std::size_t>(got));
        for (std::size_t from = piece.find(line_); from != std::string_view::npos; from = piece.find(line_, from + 1))
            ++found;
        kept = std::min(piece.size(), line_.size() - 1);
        std::copy(piece.end() - static_cast<std::ptrdiff_t>(kept), piece.end(), buffer.begin());
    }
    return found;
}

// The line's copies in the file just written, before it is closed.
int LessonAppend::TimesWritten() const { return readable_ ? CountLine(fd_, lineEnd_) : 0; }

// True when the file now under the name holds the line at least `times`
// times: the editor that saved it over the old one had read the line.
bool LessonAppend::CopiedOver(int times) {
    const int fd = OpenFile(O_RDONLY);
    if (fd < 0) return false;
    off_t size = 0;
    const bool copied = RegularFile(fd, size) && CountLine(fd, size) >= times;
    ::close(fd);
    return copied;
}

FileOutcome LessonAppend::CheckWritable() {
    Reset();
    const int fd = OpenFile(O_WRONLY | O_APPEND);
    if (fd < 0) return Named(Failed(errno));
    ::close(fd);
    return Named({});
}

FileOutcome LessonAppend::Append(std::string_view line) {
    line_ = line.substr(0, LongestAppendedLine);
    return Named(AppendLine());
}

// Puts the written line on disk. A file that cannot be synchronised (a
// device such as /dev/null) has taken its line all the same: only real
// failures count, and they take the line back out and let the file go.
FileOutcome LessonAppend::SyncLine() {
    if (RetryInterrupted([&] { return ::fsync(fd_); }) == 0 || errno == EINVAL) return {};
    const int err = errno;
    TakeLineBack();
    CloseFile();
    return Failed(err);
}

// Where the synchronised line stands now.
struct LessonAppend::Standing {
    enum : std::uint8_t {
        Recorded,   // in the file under the name
        SavedOver,  // another file was saved over the one written, without the line
        Gone,       // the name stands for nothing
    } where = Recorded;
    int err = 0;  // for Gone
};

// A program that saves a new file over the old one without the lock (an
// editor) may have done so around the write: then the line is in the old
// file only, unless the editor's copy has taken it already.
LessonAppend::Standing LessonAppend::StandingOfTheLine() {
    struct stat written {};
    struct stat named {};
    if (::fstat(fd_, &written) != 0) return {};
    if (const int err = NameIdentity(named)) return {Standing::Gone, err};
    if (SameFile(written, named)) return {};
    const int before = TimesWritten();
    if (before > 0 && CopiedOver(before)) return {};
    return {Standing::SavedOver};
}

FileOutcome LessonAppend::Close() {
    for (int round = 0; round < NameRounds; ++round) {
        if (const FileOutcome synced = SyncLine(); synced.Failed()) return Named(synced);
        const Standing line = StandingOfTheLine();
        CloseFile();
        switch (line.where) {
            case Standing::Recorded:
                return Named({});
            case Standing::Gone:
                return Named(Failed(line.err));
            case Standing::SavedOver:
                if (const FileOutcome again = AppendLine(); again.Failed()) return Named(again);
                break;
        }
    }
    CloseFile();
    return Named(KeptReplaced());
}

void LessonAppend::Reset() {
    CloseFile();
    line_ = {};
    refusal_.clear();
}

}  // namespace exam
