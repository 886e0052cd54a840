// The running tests' status files in a lesson's pending folder
// (core/test_status_format.h) that no running test accounts for: files that
// hold no whole status, and statuses older than their test's time limit
// (a test cut off, or one whose status the program could not remove). The
// program never removes them, so that the teacher sees them; exam-journal
// --now shows them and --archive clears them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace examcheck {

// The status files in the pending folder `pending` that no test running at
// `now` (seconds since 1970) accounts for; 0 when the folder cannot be read.
std::size_t UnaccountedStatusFiles(const std::string& pending, std::int64_t now);

}  // namespace examcheck
