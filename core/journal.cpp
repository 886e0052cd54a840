#include "core/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/error_numbers.h"
#include "core/error_places.h"
#include "core/file_failure_line.h"
#include "core/journal_format.h"
#include "core/lab_group.h"
#include "core/lesson_file_open.h"
#include "core/limits.h"
#include "tui/console.h"
#include "tui/program_exit.h"
#include "tui/system_calls.h"
#include "tui/text.h"

namespace exam {

namespace {

constexpr off_t MarkWindow = 128;  // marks are looked for among the last bytes only

constexpr unsigned LockPause = 50;         // ms between two tries of the lock
constexpr unsigned JournalLockWait = 10'000;  // ms of tries before the program gives up
constexpr int NameRounds = 5;              // opens by name before a journal that keeps moving counts as lost

constexpr std::size_t NumberLength = 6;  // "-32768"

// The longest line there can be, so that nothing of it is ever cut, and room
// for the line end a journal without one at its end gets first.
constexpr std::size_t LongestLine = decltype(CandidateRecord::surname)::MaxSize() + JournalClassGap.size() +
                                    decltype(CandidateRecord::className)::MaxSize() + JournalSectionLabel.size() +
                                    NumberLength + JournalCorrectLabel.size() + NumberLength + JournalGradeLabel.size() +
                                    NumberLength + JournalLineEnd.size();
using JournalLine = tui::Text<LongestLine>;
using JournalWrite = tui::Text<JournalLineEnd.size() + LongestLine>;

JournalLine Line;

// The journal as opened at the tail, until it is closed.
struct OpenFile {
    int fd = -1;
    bool readable = false;  // opened for reading too, so its end can be looked at and cut
    bool locked = false;    // false on a file system that keeps no locks
    off_t lineStart = 0;    // the length before the line: what a failure cuts back to
    off_t lineEnd = 0;
};
OpenFile Journal;

// Spaces on the left up to `width`; a longer text is written whole.
void AppendRightAligned(std::string_view text, std::size_t width) {
    for (std::size_t n = text.size(); n < width; ++n) Line.Append(" ");
    Line.Append(text);
}

// Errors of the platform, retried when a signal merely interrupted the call.
using tui::RetryInterrupted;

// The name the journal was last opened under.
LessonFileName OpenedName;

// Every open of the journal goes through here: relative to the lesson
// folder, under the name it stands under there, with the lab group around
// the open, never created; what is no journal of the lesson is refused as a
// file that may not be written (see OpenLessonFile). The descriptor, or -1
// with errno set.
int OpenJournalFile(int flags) {
    const OpenedLessonFile opened = OpenLessonFile(JournalName, LessonFile::Journal, flags);
    OpenedName = opened.name;
    return opened.fd;
}

// What the name opened last stands for now: 0 and its identity, or the errno.
int NameIdentity(struct stat& info) { return LessonFileIdentity(OpenedName, info); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void CloseFile() {
    if (Journal.fd >= 0) ::close(Journal.fd);  // lets the lock go with it
    Journal = OpenFile{};
}

// For appending, and for reading as well where that is allowed (a 0622
// journal lets students append but not read).
std::uint16_t OpenForTheLine() {
    int fd = OpenJournalFile(O_RDWR | O_APPEND);
    bool readable = true;
    if (fd < 0 && errno == EACCES) {
        fd = OpenJournalFile(O_WRONLY | O_APPEND);
        readable = false;
    }
    if (fd < 0) return ErrorNumber(errno, Transfer::Write);
    Journal.fd = fd;
    Journal.readable = readable;
    return 0;
}

[[noreturn]] void LockNotObtained(tui::ErrorPlace place) {
    CloseFile();
    GiveUpLabGroup();
    StopOnBusyJournal(place);
}

// Short tries that never wait, with the keyboard read in between (the break
// key ends the program there). 0 with the lock, or without one where the
// file system has none; or the error number.
std::uint16_t TakeLock(tui::ErrorPlace place) {
    for (unsigned waited = 0;; waited += LockPause) {
        if (RetryInterrupted([] { return ::flock(Journal.fd, LOCK_EX | LOCK_NB); }) == 0) {
            Journal.locked = true;
            return 0;
        }
        if (errno == ENOLCK || errno == EOPNOTSUPP) return 0;
        if (errno != EWOULDBLOCK) return ErrorNumber(errno, Transfer::Write);
        if (waited >= JournalLockWait) LockNotObtained(place);
        tui::Delay(LockPause);
    }
}

// Opens the journal by name and locks it, until the locked file is the one
// that still stands under the name: another may have been saved over it, or
// it may have been deleted, while the lock was waited for.
std::uint16_t OpenAndLock(tui::ErrorPlace place) {
    for (int round = 0; round < NameRounds; ++round) {
        if (const auto e = OpenForTheLine()) return e;
        if (const auto e = TakeLock(place)) {
            CloseFile();
            return e;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(Journal.fd, &locked) != 0) {
            const int err = errno;
            CloseFile();
            return ErrorNumber(err, Transfer::Write);
        }
        if (const int err = NameIdentity(named)) {
            CloseFile();
            return ErrorNumber(err, Transfer::Write);
        }
        if (SameFile(locked, named)) return 0;
        CloseFile();
    }
    return HardwareFailure;
}

bool RegularFile(int fd, off_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = info.st_size;
    return true;
}

// End-of-file marks among the last 128 bytes, from the first of them on:
// marks among whole lines (ended by a line feed) are taken out and the lines
// kept; a mark in the unended rest cuts that rest from it on. Nothing else of
// the journal is touched, and no whole line is ever removed. A journal that
// may not be rewritten (append-only) keeps its marks.
std::uint16_t CutEndOfFileMarks() {
    off_t size = 0;
    if (!RegularFile(Journal.fd, size)) return 0;
    const off_t from = std::max<off_t>(0, size - MarkWindow);
    std::array<char, MarkWindow> tail{};
    const ssize_t got =
        RetryInterrupted([&] { return ::pread(Journal.fd, tail.data(), static_cast<std::size_t>(size - from), from); });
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
    const int flags = ::fcntl(Journal.fd, F_GETFL);
    if (flags < 0 || ::fcntl(Journal.fd, F_SETFL, flags & ~O_APPEND) != 0) return 0;
    std::uint16_t outcome = 0;
    if (keptSize > 0 && RetryInterrupted([&] { return ::pwrite(Journal.fd, kept.data(), keptSize, at); }) !=
                            static_cast<ssize_t>(keptSize))
        outcome = ErrorNumber(errno, Transfer::Write);
    else if (RetryInterrupted([&] { return ::ftruncate(Journal.fd, at + static_cast<off_t>(keptSize)); }) != 0)
        outcome = ErrorNumber(errno, Transfer::Write);
    ::fcntl(Journal.fd, F_SETFL, flags);
    return outcome;
}

// A journal that ends inside a line (a teacher's last line typed without its
// line end) gets one first, so that the two lines stay apart.
std::string_view LineEndNeeded() {
    off_t size = 0;
    if (!Journal.readable || !RegularFile(Journal.fd, size) || size == 0) return {};
    char last = 0;
    if (RetryInterrupted([&] { return ::pread(Journal.fd, &last, 1, size - 1); }) != 1 || last == '\n') return {};
    return last == '\r' ? JournalLineEnd.substr(1) : JournalLineEnd;
}

// Takes the line back out after a failure. Under the lock the file ends with
// it; without a lock only while nothing has come after it.
void TakeLineBack() {
    off_t size = 0;
    if (!RegularFile(Journal.fd, size) || size <= Journal.lineStart) return;
    if (!Journal.locked && size != Journal.lineEnd) return;
    RetryInterrupted([] { return ::ftruncate(Journal.fd, Journal.lineStart); });
}

// Said once at the end, when the screen is gone: the teacher learns why the
// journal's lines go in without the lock.
void NoteNoLocks() {
    tui::Text<160> note;
    note.Append(OpenedName);
    note.Append(": файловая система не даёт блокировок, строка журнала записана без блокировки");
    tui::NoteOnLeaving(note);
}

// The line into the journal under its name: opened, locked, marks cut, one
// write. The journal stays open and locked for CloseJournal.
std::uint16_t AppendLine(tui::ErrorPlace place) {
    if (const auto e = OpenAndLock(place)) return e;
    if (!Journal.locked) NoteNoLocks();
    if (Journal.locked && Journal.readable) {
        if (const auto e = CutEndOfFileMarks()) {
            CloseFile();
            return e;
        }
    }
    JournalWrite whole;
    whole.Append(LineEndNeeded());
    whole.Append(Line);
    off_t size = 0;
    if (RegularFile(Journal.fd, size)) Journal.lineStart = size;
    Journal.lineEnd = Journal.lineStart + static_cast<off_t>(whole.Size());
    const ssize_t written = RetryInterrupted([&] { return ::write(Journal.fd, whole.View().data(), whole.Size()); });
    if (written == static_cast<ssize_t>(whole.Size())) return 0;
    const int err = errno;
    // No part of a line may stay behind: back to the length before the write.
    if (written > 0) {
        Journal.lineEnd = Journal.lineStart + written;
        TakeLineBack();
    }
    CloseFile();
    return written < 0 ? ErrorNumber(err, Transfer::Write) : DiskFull;
}

// How often the line stands in the open file up to its end; 0 when the file
// cannot be read. Read in pieces through one buffer, the last bytes of each
// piece kept in front of the next so that no line is missed across them.
int CountLine(int fd, off_t end) {
    const std::string_view line = Line;
    std::array<char, 4096 + LongestLine> buffer{};
    std::size_t kept = 0;
    int found = 0;
    for (off_t at = 0; at < end;) {
        const auto room = std::min<off_t>(static_cast<off_t>(buffer.size() - kept), end - at);
        const ssize_t got =
            RetryInterrupted([&] { return ::pread(fd, buffer.data() + kept, static_cast<std::size_t>(room), at); });
        if (got <= 0) break;
        at += got;
        const std::string_view piece(buffer.data(), kept + static_cast<std::size_t>(got));
        for (std::size_t from = piece.find(line); from != std::string_view::npos; from = piece.find(line, from + 1))
            ++found;
        kept = std::min(piece.size(), line.size() - 1);
        std::copy(piece.end() - static_cast<std::ptrdiff_t>(kept), piece.end(), buffer.begin());
    }
    return found;
}

// The line's copies in the file just written, before it is closed.
int TimesWritten() { return Journal.readable ? CountLine(Journal.fd, Journal.lineEnd) : 0; }

// True when the journal now under the name holds the line at least `times`
// times: the editor that saved it over the old one had read the line.
bool CopiedOver(int times) {
    const int fd = OpenJournalFile(O_RDONLY);
    if (fd < 0) return false;
    off_t size = 0;
    const bool copied = RegularFile(fd, size) && CountLine(fd, size) >= times;
    ::close(fd);
    return copied;
}

}  // namespace

std::uint16_t OpenJournal() {
    ResetJournal();
    const int fd = OpenJournalFile(O_WRONLY | O_APPEND);
    if (fd < 0) return ErrorNumber(errno, Transfer::Write);
    ::close(fd);
    return 0;
}

std::uint16_t WriteJournalHead(const CandidateRecord& candidate, std::int16_t section) {
    Line.Clear();
    AppendRightAligned(candidate.surname, JournalSurnameWidth);
    Line.Append(JournalClassGap);
    AppendRightAligned(candidate.className, JournalClassWidth);
    Line.Append(JournalSectionLabel);
    Line.Append(tui::Decimal(section));
    return 0;
}

std::uint16_t WriteJournalTail(std::int16_t correct, std::int16_t grade) {
    Line.Append(JournalCorrectLabel);
    AppendRightAligned(tui::Decimal(correct), JournalCorrectWidth);
    Line.Append(JournalGradeLabel);
    Line.Append(tui::Decimal(grade));
    Line.Append(JournalLineEnd);
    return AppendLine(places::JournalTail);
}

std::uint16_t CloseJournal() {
    for (int round = 0; round < NameRounds; ++round) {
        // A journal that cannot be synchronised (a device such as /dev/null)
        // has taken its line all the same: only real failures count.
        if (RetryInterrupted([] { return ::fsync(Journal.fd); }) != 0 && errno != EINVAL) {
            const int err = errno;
            TakeLineBack();
            CloseFile();
            return ErrorNumber(err, Transfer::Write);
        }
        // A program that saves a new journal over the old one without the
        // lock (an editor) may have done so around the write: then the line
        // is in the old file only, and goes into the new one as well, unless
        // the editor's copy has taken it already.
        struct stat written {};
        struct stat named {};
        const bool gotWritten = ::fstat(Journal.fd, &written) == 0;
        const int err = NameIdentity(named);
        const int before = gotWritten && err == 0 && !SameFile(written, named) ? TimesWritten() : 0;
        CloseFile();
        if (!gotWritten) return 0;
        if (err != 0) return ErrorNumber(err, Transfer::Write);
        if (SameFile(written, named) || (before > 0 && CopiedOver(before))) return 0;
        if (const auto e = AppendLine(places::JournalClose)) return e;
    }
    CloseFile();
    return HardwareFailure;
}

void ResetJournal() {
    CloseFile();
    Line.Clear();
}

}  // namespace exam
