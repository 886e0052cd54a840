#include "core/test_clock.h"

#include "tui/program_exit.h"

namespace exam {

TestClockState TestClock;

namespace {

constexpr std::uint16_t LastTickOfSecond = 16;   // 17 ticks a counted second
constexpr std::uint16_t LastSecondOfMinute = 59;  // 60 counted seconds a minute
constexpr auto Relaxed = std::memory_order_relaxed;

// Puts the saved handler back if the clock is attached. Runs on the program's
// ways out, possibly inside a signal handler: atomics only.
void ReleaseClock() noexcept {
    if (TestClock.Attached.exchange(false)) tui::SetTickHandler(TestClock.SavedHandler.load());
}

}  // namespace

void StartClock(std::int16_t limit) {
    TestClock.TimeLimit.store(limit, Relaxed);
    TestClock.TimeUp.store(false, Relaxed);
    TestClock.Minutes.store(0, Relaxed);
    TestClock.Seconds.store(0, Relaxed);
    TestClock.SavedHandler.store(tui::GetTickHandler());
    tui::SetReleaseHook(&ReleaseClock);
    // Marked attached first: a way out taken in between then puts back the
    // handler that is still attached, which does no harm.
    TestClock.Attached.store(true);
    tui::SetTickHandler(&OnTimerTick);
}

void StopClock() { ReleaseClock(); }

void OnTimerTick() noexcept {
    const std::uint16_t ticks = TestClock.Ticks.load(Relaxed);
    if (ticks < LastTickOfSecond) {
        TestClock.Ticks.store(static_cast<std::uint16_t>(ticks + 1), Relaxed);
        return;
    }
    TestClock.Ticks.store(0, Relaxed);
    const std::uint16_t seconds = TestClock.Seconds.load(Relaxed);
    if (seconds < LastSecondOfMinute) {
        TestClock.Seconds.store(static_cast<std::uint16_t>(seconds + 1), Relaxed);
        return;
    }
    TestClock.Seconds.store(0, Relaxed);
    const std::uint16_t minutes = TestClock.Minutes.load(Relaxed);
    if (static_cast<int>(minutes) < TestClock.TimeLimit.load(Relaxed))
        TestClock.Minutes.store(static_cast<std::uint16_t>(minutes + 1), Relaxed);
    else
        TestClock.TimeUp.store(true, Relaxed);
}

void ResetTestClock() {
    ReleaseClock();
    TestClock.Ticks.store(0);
    TestClock.Seconds.store(0);
    TestClock.Minutes.store(0);
    TestClock.TimeLimit.store(0);
    TestClock.TimeUp.store(false);
    TestClock.SavedHandler.store(nullptr);
}

}  // namespace exam
