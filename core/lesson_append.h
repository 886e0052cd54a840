// Appending one whole line to a file of the lesson folder that other seats
// and the teacher's tools share: the journal, and the answers record after
// it. Both follow the same rules, so that each only ever receives whole
// lines, also when several tests share one folder or the program stops in
// between:
// - The file is opened again by its name for the line (a teacher's editor
//   may have saved a new file over it meanwhile), under the name it stands
//   under in the folder (BALL.TXT from a DOS disk as well), with the lab
//   group around the open, never created.
// - The line goes in under the lock below, in one write; a short write is
//   taken back out. Only after it is on disk, and still stands under the
//   name, is it counted as written; otherwise it is taken back out and the
//   error given. A file an editor saved over around the write gets the line
//   again, unless the editor's copy holds it already.
//
// The lock: flock() on the file itself, in two kinds.
// - The program appends under the shared lock. Appenders do not exclude one
//   another: each line goes in with one O_APPEND write, which other
//   appenders' writes on a local file system never split or overwrite, so
//   no program that holds the lock, stopped or slow, keeps a classmate's
//   line out.
// - Whoever changes the file other than by appending whole lines (the
//   results archive, a teacher's script) takes the lock exclusive, changes
//   the file in place (truncating or rewriting the same file, not renaming
//   another over it) and lets it go soon; a program that holds the shared
//   lock keeps it from doing so, and the archive then names that program.
// The program never moves, shortens or rewrites a byte of the file: end-of-
// file marks stay where they are (the readers skip marks at a line's start
// and end; the teacher's archive drops them), a line that would not fit
// under the file size limit is not written, and a line that may not stay (a
// short write, a failed sync) is taken back by turning its own bytes, and
// only those, into marks. So at no instant of its end (a kill, a closed
// window, a power cut) and by nothing a student sets does the file hold a
// copy of part of its lines, and nothing a student's program does reaches
// another's line.
// The program takes the lock only around the append of its line: the write
// and the sync to disk after it (so that a failed sync can take the line
// back out). It tries without waiting every 50 ms, reading the keyboard in
// between (the pause its owner gives: the program's keeps the screen and
// the break key working), and gives up after LessonLockWait.
// Where the file system keeps no locks (a share without a lock service) the
// line goes in without one, in the same single O_APPEND write, with a note
// on standard error; the archive, which needs the lock, refuses such a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_outcome.h"
#include "core/lesson_file_open.h"
#include "core/lesson_name_match.h"

namespace exam {

// How long the program tries for the lock before it gives up, in ms.
inline constexpr unsigned LessonLockWait = 10'000;

// Room for the longest line appended, so that nothing of one is ever cut.
inline constexpr std::size_t LongestAppendedLine = 1024;

// The outcomes below name the file as it was opened. An error means the
// line is not in the file; one whose cause is LockHeld came from another
// program holding the lock all the patience long, one whose cause is
// KeptReplaced from a file that kept being replaced under its name.

// What differs between the files appended to.
struct AppendedFile {
    std::string_view name;        // lower case, as the lesson folder is meant to have it
    LessonFile kind;
    std::string_view noLockNote;  // said after the name when the line went in without a lock
    bool noteRefusals;            // why a file was refused goes to standard error at once
    void (*pauseBetweenTries)(unsigned ms);  // waits between two tries of the lock
};

class LessonAppend {
public:
    explicit LessonAppend(AppendedFile file) : file_(file) {}

    // Checks that the file exists and may be written (for appending alone:
    // students may be kept from reading it). Changes nothing.
    FileOutcome CheckWritable();

    // Opens the file by name, takes the shared lock, and appends `line`
    // (which must stay alive until Close) in one write, after a line end
    // when the file ends inside a line. A line that would not fit under the
    // file size limit is not written (101); a short write takes back what
    // went in and gives 101. The file stays open and locked for Close.
    FileOutcome Append(std::string_view line);

    // Puts the line on disk and lets the file go. A failed sync takes the
    // line back out: an error always means the line is not in the file. A
    // file replaced under its name around the write gets the line again; one
    // whose name is gone gives 2.
    FileOutcome Close();

    // Closes the file if open and forgets the line, as at program start.
    void Reset();

    // The name the file was last opened under in the folder.
    std::string_view OpenedName() const { return openedName_; }
    // Why the file under the name was last refused (a folder, a FIFO, not
    // the lesson's file), for standard error; empty when it was not.
    std::string_view Refusal() const { return refusal_; }

private:
    FileOutcome Named(FileOutcome outcome) const;
    int OpenFile(int flags);
    int NameIdentity(struct stat& info) const;
    void CloseFile();
    FileOutcome OpenForTheLine();
    FileOutcome TakeLock();
    FileOutcome OpenAndLock();
    std::string_view LineEndNeeded() const;
    bool FitsUnderSizeLimit(std::size_t bytes) const;
    void TakeLineBack();
    FileOutcome AppendLine();
    int CountLine(int fd, off_t end) const;
    int TimesWritten() const;
    bool CopiedOver(int times);
    FileOutcome SyncLine();
    struct Standing;
    Standing StandingOfTheLine();

    AppendedFile file_;
    std::string_view line_;
    LessonFileName openedName_;
    std::string refusal_;

    // The file as opened for the line, until it is closed.
    int fd_ = -1;
    bool readable_ = false;  // opened for reading too, so its end can be looked at
    bool locked_ = false;    // false on a file system that keeps no locks
    off_t lineStart_ = 0;    // where the bytes of the line itself begin in the file
    off_t lineEnd_ = 0;      // and where they end
};

}  // namespace exam
