#include "core/test_clock.h"

#include "tui/program_exit.h"

namespace exam {

TestClockState TestClock;

namespace {

constexpr std::uint16_t LastTickOfSecond = 16;   // 17 ticks a counted second
constexpr std::uint16_t LastSecondOfMinute = 59;  // 60 counted seconds a minute

// Puts the saved handler back if the clock is attached; also on the
// program's ways out (RunError, Break).
void ReleaseClock() noexcept {
    if (!TestClock.Attached) return;
    TestClock.Attached = false;
    tui::SetTickHandler(TestClock.SavedHandler);
}

}  // namespace

void StartClock(std::int16_t limit) {
    TestClock.TimeLimit = limit;
    TestClock.TimeUp = false;
    TestClock.Minutes = 0;
    TestClock.Seconds = 0;
    TestClock.SavedHandler = tui::GetTickHandler();
    tui::SetReleaseHook(&ReleaseClock);
    TestClock.Attached = true;
    tui::SetTickHandler(&OnTimerTick);
}

void StopClock() { ReleaseClock(); }

void OnTimerTick() noexcept {
    if (TestClock.Ticks < LastTickOfSecond) {
        ++TestClock.Ticks;
        return;
    }
    TestClock.Ticks = 0;
    if (TestClock.Seconds < LastSecondOfMinute) {
        ++TestClock.Seconds;
        return;
    }
    TestClock.Seconds = 0;
    if (static_cast<int>(TestClock.Minutes) < TestClock.TimeLimit)
        ++TestClock.Minutes;
    else
        TestClock.TimeUp = true;
}

void ResetTestClock() {
    ReleaseClock();
    TestClock = TestClockState{};
}

}  // namespace exam
