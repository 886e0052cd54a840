// The results journal "ball.txt": one line per completed test, written in two
// halves. The head is kept in memory and the whole line goes into the file in
// one write with the tail, so the journal only ever receives whole lines, also
// when several tests share one folder or the program stops in between.
//
// The journal is shared with other seats and with the teacher's tools, and
// the program holds nothing of it during the test: the start only checks
// that the journal is there and may be written, and the line is appended at
// the tail by the rules of a lesson file's append (core/lesson_append.h):
// opened again by name, under the shared lock, one write at the end, on disk
// before the test is recorded; no byte of the journal is ever moved, so
// neither an end of the program at any instant nor anything a student does
// to their own program touches another's line. When the lock does not come within 10 s the program stops
// with error 162 and a line naming the journal, so that no result is shown
// that the holder might then remove.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/journal_format.h"
#include "core/exam_state.h"

namespace exam {

// Checks that the journal exists and may be written (for appending alone:
// students may be kept from reading it). Changes nothing. 0, or the error
// number.
std::uint16_t OpenJournal();

// Fields 1 to 5: surname, class and section. 0 (it only fills memory).
std::uint16_t WriteJournalHead(const CandidateRecord& candidate, std::int16_t section);

// Fields 6 to 10 and the line end; opens the journal by name, takes the
// shared lock (ending the program on the break key, or with the report at
// the tail's place when the lock does not come), and appends the whole line
// in one write, after end-of-file marks, which stay (see lesson_append.h).
std::uint16_t WriteJournalTail(std::int16_t correct, std::int16_t grade);

// Puts the line on disk and lets the journal go. A failed sync takes the line
// back out and gives the error: an error always means the line is not in the
// journal. A journal replaced under its name around the write gets the line
// again; one whose name is gone gives 2. 0, or the error number.
std::uint16_t CloseJournal();

// The system's answer (an errno) that the error the last of the calls above
// gave came from, for the error line; 0 when it gave none or none is known
// (a short write, the lock held by another program).
int JournalSystemError();

// Closes the file if open and forgets the line, as at program start (for tests).
void ResetJournal();

}  // namespace exam
