// exam-journal --now: the class as it stands during the lesson. Each running
// test keeps a status file in the lesson's pending folder (core/test_status.h);
// with the tests finished today (from the answers record, whose lines carry
// their dates, matched to the journal's lines for the grades; both with the
// results still pending in the folder) they say who
// is in a test and how far, who has finished, and whose test was cut off:
// a status file older than its test's time limit with no result (the window
// closed, the PC switched off, the program killed).
//
// Reading (ReadLessonNow) is apart from sorting the tests into the three
// groups (SortLessonNow), which takes the time as a value, so that the rule
// is tested with made-up states and clocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/test_status_format.h"
#include "tools/exam-journal/selection.h"

namespace examjournal {

// A running test's status file as read.
struct StatusFile {
    std::string id;  // the test's PendingId: the name without ".now"
    exam::TestStatus status;
};

// A test finished today, as the answers record has it. Texts in UTF-8.
struct FinishedTest {
    std::string surname;
    std::string className;
    int section = 0;
    int correct = 0;
    int count = 0;
    int grade = 0;                // 0: no journal line found for it
    std::int64_t endedAt = 0;     // seconds since 1970
    int minutes = 0;              // the time the exam clock counted
    int seconds = 0;
    bool timeUp = false;
};

// A test in progress or cut off, from its status file. Texts in UTF-8.
struct RunningTest {
    std::string surname;
    std::string className;
    int section = 0;
    int question = 0;
    int count = 0;
    std::int64_t startedAt = 0;
    std::int64_t secondsLeft = 0;  // now, by the last state and the time since
};

struct LessonNow {
    std::vector<RunningTest> inProgress;   // in the order of their start
    std::vector<FinishedTest> finished;    // in the order they ended
    std::vector<RunningTest> interrupted;  // in the order of their start
    std::size_t unreadable = 0;            // status files that are not whole statuses
    bool recordKept = false;               // the lesson keeps the answers record: finished tests are known
    std::string problem;                   // the pending folder could not be read: why, in Russian
};

// What the lesson's files say: every status file, and the tests of the
// answers record (finished today or not) with their grades from the journal.
struct LessonFiles {
    std::vector<StatusFile> statuses;
    std::vector<FinishedTest> finished;  // every test of the record, in its order
    std::size_t unreadable = 0;
    bool recordKept = false;
    std::string problem;
};

// Reads the status files of the lesson folder `folder`'s pending folder, the
// answers record and the journal. A status file that is being written as it
// is read is read again a few times before it counts as unreadable.
LessonFiles ReadLessonFiles(const std::string& folder);

// Sorts the lesson's tests at `now` (seconds since 1970), keeping those the
// selection takes. A status file whose test has a result (a finished test
// of the same student and section that ended after it started: a program
// ended between its commit and the removal of its status) is the rest of a
// finished test, not a test of its own. Of the others, one older than its time limit is cut off; the rest are
// in progress. Finished tests are those that ended today (local time).
LessonNow SortLessonNow(const LessonFiles& files, const Selection& selection, std::int64_t now);

}  // namespace examjournal
