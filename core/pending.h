// Pending results: a finished test's lines as a file of their own in the
// lesson's folder of pending results (PendingFolderName, "ball.d"), and
// their merge into the journal "ball.txt" and the answers record
// "otvety.txt". The student's program and the teacher's tools share it.
//
// A test is recorded by its own file first, which no other process can
// touch or delay: at the start `<id>.tmp` is made under a name no other PC
// or process can choose (PendingId) and room is reserved in it; at the end
// the journal's line and the answers line are written into it whole,
// synchronised and renamed to `<id>.txt` (the commit). Nothing else is ever
// written into the folder but `<id>.now` (a running test's status) and the
// merge's intent `merge` (and `merge.new`, the next intent's file, kept
// between merges so that an intent never needs new room).
//
// Only a holder of the exclusive flock() on ball.txt (one lock for both
// files) writes ball.txt and otvety.txt: it merges the committed files into
// them, once each, in the order of their names, and only then removes them.
// The intent makes that exactly once across a crash at any instant: written
// before a byte is appended, it names the files and what both files were
// before (identity, size, whether a line end goes first); while it says
// `appending` the files are all there and each file holds at most the
// intended bytes past its size before; once it says `appended` the lines
// are in and only the removal is left. The next holder finishes what a
// crashed or killed one left (MergePending does that first): rolls the
// append forward where the bytes in are the start of the intended ones (an
// append-only file allows nothing else), or cuts them back, or finishes the
// removal.
//
// A result's two lines go in together or not at all. The answers record
// takes part where one stands under its name: where it stands but cannot
// be opened for appending (not writable, not a regular file), no merge runs
// and every result stays pending, counted by every reader, until it can;
// where none stands, the lesson keeps none and the answers lines are not
// kept. A committed file that cannot be read is left pending, and named.
//
// Where the journal's file system keeps no locks (a share without a lock
// service) no merge can ever run: the program appends its line straight
// into the journal and drops its own file uncommitted (a leftover `.tmp`
// after a crash counts for nothing), so that no line is ever both in the
// journal and committed.
//
// A reader without the lock takes a consistent view (ReadPendingView): the
// journal's bytes that count and the committed results not in them.
//
// No part here waits, reads the keyboard or shows anything: callers that
// must stay responsive take the lock themselves without waiting.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/lesson_name_match.h"
#include "base/text.h"

namespace exam {

// ---- Names -------------------------------------------------------------

// A test's unique name, made once at its start, maildir style:
// <seconds>.M<microseconds, 6 digits>P<pid>R<8 hex random digits>.<host>,
// e.g. "1767463200.M123456P4242R9f3a01bc.pc12". The host is gethostname's,
// every byte outside [A-Za-z0-9-] made '_', at most 32 bytes. Names sort
// by the tests' start.
using PendingId = tui::Text<96>;
PendingId MakePendingId();

// Whether `id` has the form of a PendingId.
bool IsPendingId(std::string_view id);

// The kinds of file a test has in the folder.
inline constexpr std::string_view PendingTemporarySuffix = ".tmp";  // made at the start, written at the end
inline constexpr std::string_view PendingCommittedSuffix = ".txt";  // a committed result
inline constexpr std::string_view PendingStatusSuffix = ".now";     // a running test's status
inline constexpr std::string_view MergeIntentName = "merge";
inline constexpr std::string_view MergeIntentNewName = "merge.new";

using PendingFileName = tui::Text<PendingId::MaxSize() + 8>;
PendingFileName PendingName(std::string_view id, std::string_view suffix);

// The id of a committed result's file name ("<id>.txt"), or empty when the
// name is no such file.
std::string_view CommittedId(std::string_view fileName);

// ---- A committed result ------------------------------------------------

struct PendingResult {
    std::string name;         // "<id>.txt"
    std::string journalLine;  // the journal's bytes, ending CR LF
    std::string answersLine;  // the answers record's line, ending CR LF; empty when the lesson keeps none
};

// The largest committed file there can be: two appended lines.
inline constexpr std::size_t LargestPendingFile = 2 * 1024;

// What a committed file's bytes are: empty when they are a whole result
// (filling `result`'s lines), else why not (for the teacher, in Russian).
// A whole result is the journal's line, and where the lesson keeps the
// answers record, that test's answers line after it (beginning with the same
// head), each ending CR LF, nothing else.
std::string_view CheckPendingBytes(std::string_view bytes, PendingResult& result);

enum class PendingRead : std::uint8_t { Whole, Gone, Damaged, Failed };
struct PendingReadOutcome {
    PendingRead kind = PendingRead::Failed;
    int error = 0;          // Failed: the errno
    std::string_view why;   // Damaged: CheckPendingBytes's reason
};

// Reads the committed file `name` of the pending folder `pendingFolder` (a
// descriptor), without following a link.
PendingReadOutcome ReadPendingResult(int pendingFolder, std::string_view name, PendingResult& result);

// A committed file that could not be read (its rights, a failing disk):
// never counted nor merged, it stays as it is, and the teacher's tools name
// it; the other results count all the same.
struct UnreadablePending {
    std::string name;
    int error = 0;  // the errno
};

// The committed files' names in the folder, sorted (the order of the
// merge); 0, or the errno of the listing.
int ListCommitted(int pendingFolder, std::vector<std::string>& names);

// ---- The commit (the student's program) ---------------------------------

// Room reserved in a test's pending file at its start: its two lines.
inline constexpr off_t PendingReserve = 2 * 1024;
// The test's share of the journal and of the answers record, reserved at their end.
inline constexpr off_t SharedReserve = 64 * 1024;

// Makes `<id>.tmp` in the folder (exclusively, never following a link,
// mode `mode`) and reserves PendingReserve bytes in it. The descriptor, or
// -1 with errno set (ENOSPC: the disk is full now); no file is left then.
int CreatePendingTemporary(int pendingFolder, std::string_view id, mode_t mode);

// Reserves `bytes` past the end of the open file `fd` without changing its
// size; a file system that cannot (EOPNOTSUPP, NFS v3) counts as done. 0 or
// the errno (ENOSPC).
int ReserveAtEnd(int fd, off_t bytes);

// A write past the file size limit would end the process (SIGXFSZ) or take
// only part of the bytes: the limit goes as high as it may and the signal
// is ignored, so that what still does not fit fails whole (EFBIG). The
// commit and the merge do this first.
void RaiseFileSizeLimit();

// The commit: `bytes` (a whole result) written into the open `<id>.tmp` at
// its start in one write, synchronised, renamed to `<id>.txt`, the folder
// synchronised. 0, or the errno (EFBIG/ENOSPC for a write that came up
// short); on a failure before the rename nothing is committed.
int CommitPending(int pendingFolder, int temporary, std::string_view id, std::string_view bytes);

// The commit's two halves: the bytes written into the temporary, and then
// its sync and rename (which the program reports at two places).
int WritePending(int temporary, std::string_view bytes);
int CommitWritten(int pendingFolder, int temporary, std::string_view id);

// ---- The merge (whoever holds the exclusive lock) ------------------------

struct MergeFiles {
    int pendingFolder = -1;  // ball.d
    int journal = -1;        // ball.txt, open for reading and appending (O_RDWR | O_APPEND), locked exclusive
    int answers = -1;        // otvety.txt opened the same way, or -1: none stands, the lesson keeps no answers record
    // Where the journal stands under its name: the lock holder writes only
    // into the file the name stands for, checked before each step that
    // changes the pending folder. -1: not checked.
    int lessonFolder = -1;
    std::string_view journalName;  // as it stands in the lesson folder (BALL.TXT too)
    bool followLink = true;        // the name is taken through a link (not in a checked lesson)
    mode_t intentMode = 0640;      // of the intent file
};

struct MergeOutcome {
    int error = 0;                     // 0, or the errno of the step that failed (the rest stays pending)
    std::size_t merged = 0;            // results appended now
    std::size_t left = 0;              // committed results still pending afterwards (not counting damaged ones)
    std::vector<std::string> damaged;  // committed files of another shape: never merged
    std::vector<UnreadablePending> unreadable;  // committed files that could not be read: left pending
    bool recovered = false;            // a merge a crashed holder left was finished first
    bool marksKept = false;            // end-of-file marks could not be cut (an append-only file)
    bool stuck = false;                // an unfinished merge could be neither rolled forward nor cut back
    bool replaced = false;             // the journal's name no longer stands for the locked file
};

// The merge, for the holder of the exclusive lock on `files.journal`:
// finishes a merge a crashed holder left, cuts end-of-file marks at the very
// end of each file (never any other byte), then appends every committed
// result (listed once, in batches) and removes its file. A committed file
// that cannot be read stays pending, named in `unreadable`; the others are
// merged all the same. Ignores SIGXFSZ
// and raises the file size limit as far as it goes.
MergeOutcome MergePending(const MergeFiles& files);

// ---- The consistent view (a reader without the lock) --------------------

enum class ViewOf : std::uint8_t { Journal, Answers };

struct PendingView {
    int error = 0;                         // 0, or the errno of a failed read (of the file or the folder)
    std::string bytes;                     // the file's bytes that count, from its start
    std::vector<PendingResult> pending;    // committed results not in `bytes`, in the merge's order
    std::vector<std::string> damaged;      // committed files of another shape
    std::vector<UnreadablePending> unreadable;  // committed files that could not be read, not counted
    // Committed files still there whose lines `bytes` holds already (a merge
    // that appended them and had only their removal left): not counted again.
    std::vector<std::string> inBytes;
    bool settled = true;                   // false: a merge kept changing things; the last round is given
};

// What the file `fd` (ball.txt, or otvety.txt with ViewOf::Answers) holds
// together with the pending folder, read without the lock: the intent, the
// listing, the file, the intent and the listing again, in rounds until they
// agree. Under an `appending` intent for this file it counts up to the size
// before the merge, under `appended` the whole file, and the results not
// named; with none, the whole file and every result. A committed file
// that cannot be read is left out and named in `unreadable`: the rest
// count all the same. `largest`: a file beyond it is not read (EFBIG).
PendingView ReadPendingView(int fd, int pendingFolder, ViewOf of, std::size_t largest);

}  // namespace exam
