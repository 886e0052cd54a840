// The test clock: counts the machine's timer ticks while a test runs and sets
// TimeUp once the section's time limit has passed. A counted second is 17
// ticks and a counted minute 60 of them (1020 ticks, about 56 s).
//
// OnTimerTick runs on the timer's own thread (or wherever ticks are
// dispatched), so every field is an atomic; the counters are changed only by
// the handler while it is attached, and TimeUp is the one value the driver
// reads meanwhile.
#pragma once

#include <atomic>
#include <cstdint>

#include "tui/timer.h"

namespace exam {

struct TestClockState {
    std::atomic<std::uint16_t> Ticks{0};    // within the counted second, 0 to 16
    std::atomic<std::uint16_t> Seconds{0};  // within the counted minute, 0 to 59
    std::atomic<std::uint16_t> Minutes{0};  // since the start, 0 to TimeLimit
    std::atomic<std::int16_t> TimeLimit{0};
    std::atomic<bool> TimeUp{false};
    std::atomic<tui::TickHandler> SavedHandler{nullptr};  // attached before StartClock
    std::atomic<bool> Attached{false};                    // OnTimerTick is the tick handler now
};

static_assert(sizeof(std::atomic<bool>) == 1 && std::atomic<bool>::is_always_lock_free,
              "TimeUp must be a single byte read and written as a whole");
static_assert(std::atomic<tui::TickHandler>::is_always_lock_free,
              "the saved handler is put back from a signal handler");

extern TestClockState TestClock;

// TimeLimit := limit, TimeUp false, Minutes and Seconds 0, the current handler
// saved, OnTimerTick attached. Every way out of the program attaches the saved
// handler again.
void StartClock(std::int16_t limit);

// Attaches the saved handler again; the counters keep their values.
void StopClock();

// The tick handler: a few comparisons and additions, nothing called, nothing allocated.
void OnTimerTick() noexcept;

// Detaches the clock if attached and zeroes it, as at program start (for tests).
void ResetTestClock();

}  // namespace exam
