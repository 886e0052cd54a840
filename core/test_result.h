// The finished test's result on its way into the journal, the program's
// side of the pending results (core/pending.h):
// - At the start, after the journal's check, the lesson's folder of pending
//   results "ball.d" is taken (a plain folder without it gets it, with the
//   lesson folder's own permission bits; in a checked lesson a missing or
//   unprotected one is error 3 with the command that fixes it), the test's
//   own "<id>.tmp" made in it with room for the result, and room for the
//   test's share reserved at the end of the journal and the answers record,
//   so that a disk a student fills later stops no one who has started; a
//   disk full already is error 101 now, not after the test.
// - At the end, before the result screen, the journal's line and the
//   answers line are committed together (written whole, synchronised,
//   renamed to "<id>.txt"): no lock, so nothing another program holds can
//   delay it. Then one merge is tried without waiting; when another holds
//   the lock the result stays pending, recorded all the same. Where the
//   journal's file system keeps no locks (found at the start) no merge can
//   ever run: the line goes straight into the journal instead, and the
//   test's own file goes uncommitted, so the result is never counted twice.
// - A plain folder where "ball.d" cannot be made or written keeps the old
//   way (core/lesson_append.h): the lines go straight into the files.
// The lab group is taken only around the steps in the folder that need it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

#include "core/file_outcome.h"

namespace exam {

// The outcomes below name no file: they are steps of the journal's, which
// names itself in them (core/journal.h).

// At the test's start. An error is for the journal's open place.
FileOutcome StartTestResult();

// Whether the result goes through the pending folder (else straight into the files).
bool ResultPending();

// The test's unique name and the pending folder's descriptor, for the
// running test's status file "<id>.now"; empty and -1 when the result does
// not go through the folder.
std::string_view TestResultId();
int PendingFolderOfTest();

// The mode of the test's files in the pending folder: the lab group's 0640
// in a protected install, elsewhere the journal's own, so that whoever may
// read the journal may read them.
mode_t TestResultFileMode();

// The commit of both lines (the answers line may be empty: no record
// kept), in two steps: the bytes written (an error is for the tail's place),
// then synchronised and renamed (for the close's place). An error means the
// result is not recorded.
FileOutcome WriteTestResult(std::string_view journalLine, std::string_view answersLine);
FileOutcome CommitTestResult();

enum class MergeTry : std::uint8_t {
    Merged,   // the merge ran (its own failures leave results pending, recorded)
    Pending,  // another program holds the journal, or it cannot be opened for the merge
    NoLocks,  // the file system keeps no locks: no merge can ever run there
};

// One merge attempt right after the commit, never waiting. An answers
// record that stands but cannot be opened for the merge (not writable, not
// a regular file) keeps every result pending, this one too, both lines
// together (core/pending.h). One that was deleted during the test takes no
// lines: then AnswersLeftOut() is true, and the record's old way says why.
MergeTry MergeTestResult();
bool AnswersLeftOut();

// Whether the journal's file system keeps no locks, as found at the test's
// start (a share without a lock service): no merge can ever run there, so
// the line goes straight into the journal instead of being committed.
bool ResultGoesStraightIn();

// After the line went straight in: the test's own file, never committed,
// goes (a leftover the archive clears, should the program end first).
void DiscardTestResult();

// Closes and forgets everything, as at program start (for tests).
void ResetTestResult();

}  // namespace exam
