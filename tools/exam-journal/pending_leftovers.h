// What tests that never finished leave in the pending folder: a test's
// "<id>.tmp" (made at its start, renamed to "<id>.txt" at its end) and its
// status file "<id>.now" stay behind when the program was killed or the PC
// switched off. The archive clears them, so that a new lesson starts with
// the folder as clean as its journal.
#pragma once

#include <cstddef>
#include <ctime>
#include <string_view>

namespace examjournal {

// A leftover is no longer anyone's when its test ran on this computer and
// its process is gone, or when it is older than this (a test of another
// computer, whose processes cannot be seen from here).
inline constexpr std::time_t LeftoverAge = 12 * 60 * 60;

// Whether the file `name` of the pending folder, last changed at `changed`,
// is a leftover of a test that is over; `host` is this computer's part of a
// test's id, `alive` tells whether a process of this computer still runs.
bool IsLeftover(std::string_view name, std::time_t changed, std::time_t now, std::string_view host,
                bool (*alive)(long pid));

// Removes the leftovers from the pending folder (a descriptor); answers how
// many were removed.
std::size_t ClearLeftovers(int pendingFolder);

}  // namespace examjournal
