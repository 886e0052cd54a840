// The test clock against the real timer thread: the handler runs on another
// thread while the main line starts and stops the clock and reads TimeUp.
// Meant to run under ThreadSanitizer (label "threads").
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/test_clock.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tui/program_exit.h"
#include "tui/terminal/tick_thread.h"
#include "tui/timer.h"

namespace {

using namespace std::chrono_literals;

// Waits until TimeUp is set, reading it all the while as the driver does.
bool WaitForTimeUp(std::chrono::steady_clock::duration patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (exam::TestClock.TimeUp.load(std::memory_order_relaxed)) return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(ClockThreadTest, StartStopAndTimeUpAgainstTheTimerThread) {
    test_support::ResetEverything();
    tui::terminal::TickThread ticks(std::chrono::nanoseconds(20us));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Limit 0: TimeUp with tick 1020 after the start.
        exam::StartClock(0);
        EXPECT_TRUE(WaitForTimeUp(20s));
        exam::StopClock();
        EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
        const auto machine = tui::MachineTickCount();
        while (tui::MachineTickCount() == machine) std::this_thread::yield();
    }
    // A way out while the clock runs gives the machine its handler back.
    exam::StartClock(15);
    std::this_thread::sleep_for(2ms);
    tui::ReleaseTickHandler();
    EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
    ticks.Stop();
    EXPECT_FALSE(exam::TestClock.TimeUp.load());
    test_support::ResetEverything();
}

}  // namespace
