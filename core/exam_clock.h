// The exam clock: counts the machine's timer ticks while an exam runs and sets
// TimeUp once the section's time limit has passed. A counted second is 17
// ticks and a counted minute 60 of them (1020 ticks, about 56 s).
//
// The ticks reach OnTimerTick on the program's own line, as the back end's
// waits end (tui/timer.h), so the fields are plain values: the handler
// changes the counters and sets TimeUp, and the driver reads TimeUp before
// each question.
#pragma once

#include <cstdint>

#include "tui/timer.h"

namespace exam {

struct ExamClockState {
    std::uint16_t Ticks = 0;    // within the counted second, 0 to 16
    std::uint16_t Seconds = 0;  // within the counted minute, 0 to 59
    std::uint16_t Minutes = 0;  // since the start, 0 to TimeLimit
    std::int16_t TimeLimit = 0;
    bool TimeUp = false;
    tui::TickHandler SavedHandler = nullptr;  // attached before StartClock
    bool Attached = false;                    // OnTimerTick is the tick handler now
};

extern ExamClockState ExamClock;

// Starts counting toward `limit` counted minutes; Ticks keeps its value.
// Every way out of the program attaches the saved handler again.
void StartClock(std::int16_t limit);

// Attaches the saved handler again; the counters keep their values.
void StopClock();

// The tick handler: a few comparisons and additions, nothing called, nothing allocated.
void OnTimerTick() noexcept;

// Detaches the clock if attached and zeroes it, as at program start (for tests).
void ResetExamClock();

}  // namespace exam
