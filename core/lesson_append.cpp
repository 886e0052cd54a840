#include "core/lesson_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>

#include "core/error_numbers.h"
#include "core/journal_format.h"
#include "core/lab_group.h"
#include "core/lesson_file_open.h"
#include "core/limits.h"
#include "tui/console.h"
#include "tui/program_exit.h"
#include "tui/system_calls.h"

namespace exam {

namespace {

constexpr off_t MarkWindow = 128;  // marks are looked for among the last bytes only

constexpr unsigned LockPause = 50;         // ms between two tries of the lock
constexpr unsigned LockWait = 10'000;  // ms of tries before the program gives up
constexpr int NameRounds = 5;              // opens by name before a file that keeps moving counts as lost

// The whole write: the line end a file without one at its end gets first, and the line.
using WholeWrite = tui::Text<JournalLineEnd.size() + LongestAppendedLine>;

using tui::RetryInterrupted;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool RegularFile(int fd, off_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = info.st_size;
    return true;
}

}  // namespace

// Every open of the file goes through here: relative to the lesson folder,
// under the name it stands under there, with the lab group around the open,
// never created; what is no such file of the lesson (a folder, a FIFO, not
// the lesson's) is refused as a file that may not be written (see
// OpenLessonFile). The descriptor, or -1 with errno set.
int LessonAppend::OpenFile(int flags) {
    const OpenedLessonFile opened = OpenLessonFile(file_.name, file_.kind, flags, file_.noteRefusals);
    openedName_ = opened.name;
    refusal_.Assign(opened.refusal);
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
std::uint16_t LessonAppend::OpenForTheLine() {
    int fd = OpenFile(O_RDWR | O_APPEND);
    bool readable = true;
    if (fd < 0 && errno == EACCES) {
        fd = OpenFile(O_WRONLY | O_APPEND);
        readable = false;
    }
    if (fd < 0) return ErrorNumber(errno, Transfer::Write);
    fd_ = fd;
    readable_ = readable;
    return 0;
}

// Short tries that never wait, with the keyboard read in between (the break
// key ends the program there). No error with the lock, or without one where
// the file system has none; busy when it did not come.
AppendOutcome LessonAppend::TakeLock() {
    for (unsigned waited = 0;; waited += LockPause) {
        if (RetryInterrupted([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) {
            locked_ = true;
            return {};
        }
        if (errno == ENOLCK || errno == EOPNOTSUPP) return {};
        if (errno != EWOULDBLOCK) return {ErrorNumber(errno, Transfer::Write)};
        if (waited >= LockWait) return {HardwareFailure, true};
        tui::Delay(LockPause);
    }
}

// Opens the file by name and locks it, until the locked file is the one
// that still stands under the name: another may have been saved over it, or
// it may have been deleted, while the lock was waited for.
AppendOutcome LessonAppend::OpenAndLock() {
    for (int round = 0; round < NameRounds; ++round) {
        if (const auto e = OpenForTheLine()) return {e};
        if (const AppendOutcome lock = TakeLock(); lock.error != 0) {
            CloseFile();
            return lock;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd_, &locked) != 0) {
            const int err = errno;
            CloseFile();
            return {ErrorNumber(err, Transfer::Write)};
        }
        if (const int err = NameIdentity(named)) {
            CloseFile();
            return {ErrorNumber(err, Transfer::Write)};
        }
        if (SameFile(locked, named)) return {};
        CloseFile();
    }
    return {HardwareFailure};
}

// End-of-file marks among the last 128 bytes, from the first of them on:
// marks among whole lines (ended by a line feed) are taken out and the lines
// kept; a mark in the unended rest cuts that rest from it on. Nothing else of
// the file is touched, and no whole line is ever removed. A file that may
// not be rewritten (append-only) keeps its marks.
std::uint16_t LessonAppend::CutEndOfFileMarks() {
    off_t size = 0;
    if (!RegularFile(fd_, size)) return 0;
    const off_t from = std::max<off_t>(0, size - MarkWindow);
    std::array<char, MarkWindow> tail{};
    const ssize_t got =
        RetryInterrupted([&] { return ::pread(fd_, tail.data(), static_cast<std::size_t>(size - from), from); });
    if (got < 0) return ErrorNumber(errno, Transfer::Read);
    const auto end = tail.begin() + got;
    const auto mark = std::find(tail.begin(), end, EndOfFileMark);
    if (mark == end) return 0;

    const auto lastLineFeed = std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(mark), '\n');
    const auto wholeEnd = lastLineFeed.base();  // just after the last line feed behind the mark, or the mark
    std::array<char, MarkWindow> kept{};
    auto out = std::remove_copy(mark, wholeEnd, kept.begin(), EndOfFileMark);
    out = std::copy(wholeEnd, std::find(wholeEnd, end, EndOfFileMark), out);
    const auto keptSize = static_cast<std::size_t>(out - kept.begin());
    const off_t at = from + (mark - tail.begin());

    // Rewriting in place needs the descriptor without O_APPEND, which an
    // append-only file refuses: it then keeps its marks.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_APPEND) != 0) return 0;
    std::uint16_t outcome = 0;
    if (keptSize > 0 && RetryInterrupted([&] { return ::pwrite(fd_, kept.data(), keptSize, at); }) !=
                            static_cast<ssize_t>(keptSize))
        outcome = ErrorNumber(errno, Transfer::Write);
    else if (RetryInterrupted([&] { return ::ftruncate(fd_, at + static_cast<off_t>(keptSize)); }) != 0)
        outcome = ErrorNumber(errno, Transfer::Write);
    ::fcntl(fd_, F_SETFL, flags);
    return outcome;
}

// A file that ends inside a line (a teacher's last line typed without its
// line end) gets one first, so that the two lines stay apart.
std::string_view LessonAppend::LineEndNeeded() const {
    off_t size = 0;
    if (!readable_ || !RegularFile(fd_, size) || size == 0) return {};
    char last = 0;
    if (RetryInterrupted([&] { return ::pread(fd_, &last, 1, size - 1); }) != 1 || last == '\n') return {};
    return last == '\r' ? JournalLineEnd.substr(1) : JournalLineEnd;
}

// Takes the line back out after a failure. Under the lock the file ends with
// it; without a lock only while nothing has come after it.
void LessonAppend::TakeLineBack() {
    off_t size = 0;
    if (!RegularFile(fd_, size) || size <= lineStart_) return;
    if (!locked_ && size != lineEnd_) return;
    RetryInterrupted([&] { return ::ftruncate(fd_, lineStart_); });
}

// The line into the file under its name: opened, locked, marks cut, one
// write. The file stays open and locked for Close.
AppendOutcome LessonAppend::AppendLine() {
    if (const AppendOutcome opened = OpenAndLock(); opened.error != 0) return opened;
    if (!locked_) {
        // Said once at the end, when the screen is gone: the teacher learns
        // why the lines go in without the lock.
        tui::Text<192> note;
        note.Append(openedName_);
        note.Append(file_.noLockNote);
        tui::NoteOnLeaving(note);
    }
    if (locked_ && readable_) {
        if (const auto e = CutEndOfFileMarks()) {
            CloseFile();
            return {e};
        }
    }
    WholeWrite whole;
    whole.Append(LineEndNeeded());
    whole.Append(line_);
    off_t size = 0;
    if (RegularFile(fd_, size)) lineStart_ = size;
    lineEnd_ = lineStart_ + static_cast<off_t>(whole.Size());
    const ssize_t written = RetryInterrupted([&] { return ::write(fd_, whole.View().data(), whole.Size()); });
    if (written == static_cast<ssize_t>(whole.Size())) return {};
    const int err = errno;
    // No part of a line may stay behind: back to the length before the write.
    if (written > 0) {
        lineEnd_ = lineStart_ + written;
        TakeLineBack();
    }
    CloseFile();
    return {written < 0 ? ErrorNumber(err, Transfer::Write) : DiskFull};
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

std::uint16_t LessonAppend::CheckWritable() {
    Reset();
    const int fd = OpenFile(O_WRONLY | O_APPEND);
    if (fd < 0) return ErrorNumber(errno, Transfer::Write);
    ::close(fd);
    return 0;
}

AppendOutcome LessonAppend::Append(std::string_view line) {
    line_ = line.substr(0, LongestAppendedLine);
    return AppendLine();
}

AppendOutcome LessonAppend::Close() {
    for (int round = 0; round < NameRounds; ++round) {
        // A file that cannot be synchronised (a device such as /dev/null)
        // has taken its line all the same: only real failures count.
        if (RetryInterrupted([&] { return ::fsync(fd_); }) != 0 && errno != EINVAL) {
            const int err = errno;
            TakeLineBack();
            CloseFile();
            return {ErrorNumber(err, Transfer::Write)};
        }
        // A program that saves a new file over the old one without the lock
        // (an editor) may have done so around the write: then the line is in
        // the old file only, and goes into the new one as well, unless the
        // editor's copy has taken it already.
        struct stat written {};
        struct stat named {};
        const bool gotWritten = ::fstat(fd_, &written) == 0;
        const int err = NameIdentity(named);
        const int before = gotWritten && err == 0 && !SameFile(written, named) ? TimesWritten() : 0;
        CloseFile();
        if (!gotWritten) return {};
        if (err != 0) return {ErrorNumber(err, Transfer::Write)};
        if (SameFile(written, named) || (before > 0 && CopiedOver(before))) return {};
        if (const AppendOutcome again = AppendLine(); again.error != 0) return again;
    }
    CloseFile();
    return {HardwareFailure};
}

void LessonAppend::Reset() {
    CloseFile();
    line_ = {};
    refusal_.Clear();
}

}  // namespace exam
