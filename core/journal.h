// The results journal "ball.txt": one line per completed test, written in two
// halves. The head is kept in memory and the whole line goes into the file in
// one write with the tail, so the journal only ever receives whole lines, also
// when several tests share one folder or the program stops in between.
//
// The journal is shared with other seats, other PCs of a lab on a network
// share and the teacher's tools, and the program holds nothing of it during
// the test: the start checks that the journal is there and may be written
// and makes the test's own pending file with its room (core/test_result.h);
// at the tail the line, with the answers line, is committed as that file,
// without a lock, so that no other program can delay it, and then merged
// into the journal when nobody holds its lock (core/pending.h: only the
// lock's exclusive holder writes the journal, cuts end-of-file marks at its
// very end first and never moves another byte).
// Where the lesson folder has no pending folder and none can be made (a
// plain folder students may not write) the line is appended at the tail as
// before, by the rules of a lesson file's append (core/lesson_append.h):
// opened again by name, under the shared lock, one write at the end, on disk
// before the test is recorded. When that lock does not come within 10 s the
// tail gives error 162, for which the program stops with a line naming the
// journal, so that no result is shown that the holder might then remove.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/exam_state.h"
#include "core/file_outcome.h"
#include "core/journal_format.h"

namespace exam {

// Every outcome below that is an error names the journal as it was opened
// (BALL.TXT from a DOS disk as well) for the error line.

// Opens the test's way into the journal: checks that the journal exists and
// may be written (for appending alone: students may be kept from reading
// it), and makes the test's own pending file with its room
// (core/test_result.h). Changes no line of the journal.
FileOutcome OpenJournal();

// Fields 1 to 5 of the line: surname, class and section. They are kept in
// memory and go to disk with the tail, whole, so this step cannot fail;
// its outcome is tested all the same, as every file step's is.
FileOutcome WriteJournalHead(const CandidateRecord& candidate, std::int16_t section);

// Fields 6 to 10 and the line end, and the record: the line and
// `answersLine` (the answers record's line for the test, empty when none is
// kept) committed together as the test's own file; an error means neither
// is recorded. Without a pending folder: the line alone appended the old
// way (opened by name, under the shared lock; the break key ends the
// program while it waits, and a lock that does not come is an error whose
// cause is LockHeld).
FileOutcome WriteJournalTail(std::int16_t correct, std::int16_t grade, std::string_view answersLine = {});

// One try of the merge into the journal, never waiting; the committed
// result is recorded whatever it finds (no error). Where the file system
// keeps no locks the line goes straight into the journal too. Without a
// pending folder: puts the line on disk and lets the journal go; a failed
// sync takes the line back out and gives the error; a journal replaced
// under its name around the write gets the line again; one whose name is
// gone gives 2; the lock may be waited for here too.
FileOutcome CloseJournal();

// Whether the answers line went with the journal's (WriteJournalTail): then
// the answers record needs nothing more.
bool JournalTookAnswers();

// Closes the file if open and forgets the line, as at program start (for tests).
void ResetJournal();

}  // namespace exam
