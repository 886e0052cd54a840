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
// The lock: flock(LOCK_EX) on the file itself. Whoever changes the file
// other than by appending whole lines (the results archive, a teacher's
// script) takes it first, changes the file in place (truncating or
// rewriting the same file, not renaming another over it) and lets it go
// soon. The program takes it only around the append of its line: the cut of
// end-of-file marks before it, the write, and the sync to disk after it (so
// that a failed sync can take the line back out). It tries without waiting
// every 50 ms, reading the keyboard in between so that the break key works,
// and gives up after 10 s. Where the file system keeps no locks (a share
// without a lock service) the line goes in without one, in a single
// O_APPEND write, with a note on standard error.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/lesson_file_open.h"
#include "core/lesson_name_match.h"
#include "tui/text.h"

namespace exam {

// Room for the longest line appended, so that nothing of one is ever cut.
inline constexpr std::size_t LongestAppendedLine = 1024;

struct AppendOutcome {
    std::uint16_t error = 0;  // 0, or the error number; the line is then not in the file
    bool busy = false;        // another program held the lock all the patience long
};

// What differs between the files appended to.
struct AppendedFile {
    std::string_view name;        // lower case, as the lesson folder is meant to have it
    LessonFile kind;
    std::string_view noLockNote;  // said after the name when the line went in without a lock
    bool noteRefusals;            // why a file was refused goes to standard error at once
};

class LessonAppend {
public:
    explicit constexpr LessonAppend(AppendedFile file) : file_(file) {}

    // Checks that the file exists and may be written (for appending alone:
    // students may be kept from reading it). Changes nothing. 0, or the
    // error number.
    std::uint16_t CheckWritable();

    // Opens the file by name, takes the lock, cuts end-of-file marks as the
    // file can be read and cut, and appends `line` (which must stay alive
    // until Close) in one write. A short write leaves the file as it was and
    // gives 101. The file stays open and locked for Close.
    AppendOutcome Append(std::string_view line);

    // Puts the line on disk and lets the file go. A failed sync takes the
    // line back out: an error always means the line is not in the file. A
    // file replaced under its name around the write gets the line again; one
    // whose name is gone gives 2.
    AppendOutcome Close();

    // Closes the file if open and forgets the line, as at program start.
    void Reset();

    // The name the file was last opened under in the folder.
    std::string_view OpenedName() const { return openedName_; }
    // Why the file under the name was last refused (a folder, a FIFO, not
    // the lesson's file), for standard error; empty when it was not.
    std::string_view Refusal() const { return refusal_; }

private:
    int OpenFile(int flags);
    int NameIdentity(struct stat& info) const;
    void CloseFile();
    std::uint16_t OpenForTheLine();
    AppendOutcome TakeLock();
    AppendOutcome OpenAndLock();
    std::uint16_t CutEndOfFileMarks();
    std::string_view LineEndNeeded() const;
    void TakeLineBack();
    AppendOutcome AppendLine();
    int CountLine(int fd, off_t end) const;
    int TimesWritten() const;
    bool CopiedOver(int times);

    AppendedFile file_;
    std::string_view line_;
    LessonFileName openedName_;
    tui::Text<384> refusal_;

    // The file as opened for the line, until it is closed.
    int fd_ = -1;
    bool readable_ = false;  // opened for reading too, so its end can be looked at and cut
    bool locked_ = false;    // false on a file system that keeps no locks
    off_t lineStart_ = 0;    // the length before the line: what a failure cuts back to
    off_t lineEnd_ = 0;
};

}  // namespace exam
