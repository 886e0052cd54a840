// The answers record "otvety.txt": what each question of a finished test
// was answered, for the teacher's item analysis (exam-journal --questions).
// The record is kept only where the teacher has put the file into the
// lesson folder; without it nothing at all is different.
//
// Its line is committed together with the journal's, in the test's own
// pending file (core/journal.h, core/test_result.h), and merged into the
// record with it: both are recorded or neither. Where the lines go straight
// into the files (no pending folder, or a share without locks) it goes in
// right after the journal's line is on disk, by the same rules
// (core/lesson_append.h: by name, under the lock with the same patience and
// the break key, one write, on disk or taken back out); there it never
// changes what happens to the result: a record that cannot be written costs
// only the answers of this test, and one line on standard error says so.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "core/lesson_append.h"
#include "base/text.h"

namespace exam {

using AnswersLine = tui::Text<LongestAppendedLine>;

// What the record says of the test besides the exam state (Candidate,
// QuestionCount, Order, Answers) and the loaded questions.
struct AnswersEnd {
    std::tm ended{};              // local time the test ended
    std::int16_t section = 0;     // 1 to 7
    bool timeUp = false;
    std::uint16_t minutes = 0;    // the time the exam clock counted
    std::uint16_t seconds = 0;
    std::uint32_t checksum = 0;   // of the question file as read
};

// The record's line for the test just scored, with its line end.
AnswersLine ComposeAnswersLine(const AnswersEnd& end);

// At the start of the test: notes whether the record is in the folder. It
// is then written at the end even if it has gone meanwhile, so that the
// loss is reported. Changes nothing.
void NoteAnswersRecord();

// The test's line for the record when the record is kept (it was there at
// the start or is there now); empty when it is not.
AnswersLine KeptAnswersLine(const AnswersEnd& end);

// After the journal's line went straight in: appends `line` (from
// KeptAnswersLine; nothing when it is empty) to the record. A failure goes
// to standard error at the program's end; nothing stops the program here
// but the break key.
void WriteAnswersRecord(std::string_view line);

// Forgets the record and its line, as at program start (for tests).
void ResetAnswersRecord();

}  // namespace exam
