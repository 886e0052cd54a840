// The running test's status file "<id>.now" in the lesson's pending folder
// (its form: core/test_status_format.h), which exam-journal --now shows the
// teacher during the lesson: who is at which question, how long is left.
//
// The file lives on the lesson's share, and a share can be slow or stop
// answering. Nothing of it may hold up the test, so the program's line only
// composes the state: a writer thread of its own writes it, keeping only
// the latest state. The program never waits for that thread: a write that
// cannot finish is simply dropped when the program ends (the thread dies
// with it). While the student thinks, nothing is written, and the thread
// sleeps as the program does. Once the result is committed the file is
// removed: by the program's line when no write is under way (the usual
// case: no finished test leaves a status behind), else by the writer once
// its write is over, since a share holds a file's other calls behind a
// write that hangs. A write that never ends leaves the status of a finished
// test; exam-journal tells it by the test's result.
//
// The file is made by the program at the test's start, under the test's
// unique name (the lab group's create lives with the other lesson files'
// opens); this piece takes its descriptor and keeps it to the end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace exam {

// Makes the status file of the test `id` of `section` in the pending folder
// `folder` ("<id>.now", exclusively, never through a link, mode `mode`,
// with the lab group around the create) and starts keeping it, the exam
// clock started. A file that cannot be made leaves the test without one:
// false, and nothing else happens.
bool CreateTestStatus(int folder, std::string_view id, mode_t mode, std::int16_t section);

// Starts keeping the status of the test of `section` that began just now,
// the exam clock started: `fd` is the status file just made (empty) as
// `name` in the pending folder `folder`. The writer takes `fd` and closes it
// when it ends; a copy of `folder` is kept for the removal. False when no
// writer could be started: then the file is removed again, `fd` closed and
// nothing kept (the test goes on without it). The first state, at question
// 1, is handed to the writer at once.
bool StartTestStatus(int folder, std::string_view name, int fd, std::int16_t section);

// The question `question` of QuestionCount is being shown: its state, with
// the candidate and the time left by the exam clock, is handed to the
// writer. Never waits for the file. Does nothing when no status is kept.
void NoteQuestionShown(std::int16_t question);

// The test's result is committed: a state not yet written is dropped, and
// the status file is removed now, or by the writer after the write it has
// in hand, which is never waited for.
void EndTestStatus();

// Whether a status is being kept (started and not ended).
bool TestStatusKept();

// The call that writes a state into the file, pwrite by default; tests put
// in one that never returns, as a write to a share that stopped answering.
using StatusWriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t size, off_t offset);
void SetStatusWriteCall(StatusWriteCall call);

// Lets go of the status as at program start, without removing the file: its
// writer ends after the write it has in hand (for tests).
void ResetTestStatus();

}  // namespace exam
