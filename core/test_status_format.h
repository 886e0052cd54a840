// The form of a running test's status file "<id>.now" in the lesson's
// pending folder (its name: PendingStatusSuffix in core/pending.h): who is taking which section,
// since when, which question is on the screen and how much time is left. The
// program keeps it up to date (core/test_status.h) and exam-journal --now
// reads it, both by the form here.
//
// One key and its value a line, ending in LF, in this order; the surname and
// the class are code page 866 bytes as typed, the rest ASCII decimals:
//
//   exam-now 1
//   surname Иванов
//   class 9А
//   section 2
//   started 1767463200     (seconds since 1970, the test's start)
//   updated 1767463321     (when this state was written)
//   question 3 10          (the question on the screen of the test's count)
//   left 719               (seconds left of the time limit then)
//   limit 840              (the whole time limit in seconds)
//   check 3735928559       (the CRC-32 of the lines above, core/checksum.h)
//   end
//
// and spaces up to TestStatusSize bytes, the last an LF. Every state has
// the same size, so each write replaces the whole file in place and the
// file never changes its length; a state read while it is being written
// (two states' bytes mixed, as a share may give them) fails its check and
// is read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace exam {

inline constexpr std::size_t TestStatusSize = 1024;

struct TestStatus {
    tui::Text<255> surname;   // code page 866
    tui::Text<255> className;
    std::int16_t section = 0;        // 1 to SectionCount
    std::int64_t startedAt = 0;      // seconds since 1970
    std::int64_t updatedAt = 0;
    std::int16_t question = 0;       // 1 to questionCount
    std::int16_t questionCount = 0;
    std::int32_t secondsLeft = 0;    // at updatedAt, 0 to limitSeconds
    std::int32_t limitSeconds = 0;

    friend bool operator==(const TestStatus&, const TestStatus&) = default;
};

using TestStatusBytes = tui::Text<TestStatusSize>;

// The file's bytes for `status`: always TestStatusSize of them. A line end
// typed into a name would end its line early: it is written as a space.
TestStatusBytes ComposeTestStatus(const TestStatus& status);

// The status a file's bytes hold, or nothing when they are not a whole
// status of this form (cut short, two writes mixed, another file, numbers
// out of their ranges).
std::optional<TestStatus> ParseTestStatus(std::string_view bytes);

// Whether the test of `status` can still be running at `now` (seconds since
// 1970): it is no older than its time limit. An older status with no result
// is a test cut off (its window closed, its PC switched off, its program
// killed).
constexpr bool WithinTimeLimit(const TestStatus& status, std::int64_t now) {
    return now - status.startedAt <= status.limitSeconds;
}

// Reads the status file `name` of the folder `folder` (a descriptor): a
// regular file only, never through a link, never waiting for a FIFO. A file
// read just as its writer replaces it is read again after a moment, a few
// times. Nothing when it holds no whole status.
std::optional<TestStatus> ReadTestStatusFile(int folder, const char* name);

}  // namespace exam
