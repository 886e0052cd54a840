// The exam clock on dispatched ticks, and on ticks of the real clock.
#include "core/exam_clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tui/program_exit.h"
#include "tui/readback.h"
#include "tui/timer.h"

namespace {

using exam::ExamClock;

void Ticks(int n) {
    for (int i = 0; i < n; ++i) tui::DispatchTick();
}

std::uint32_t OtherTicks = 0;
void OtherHandler() noexcept { ++OtherTicks; }

class ExamClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetEverything();
        OtherTicks = 0;
    }
    void TearDown() override { test_support::ResetEverything(); }
};

struct LimitCase {
    std::int16_t limit;
    int minutesReached;  // tick at which Minutes becomes the limit
    int timeUp;          // tick at which TimeUp becomes true
};

TEST_F(ExamClockTest, TimeUpComesWithTheEndOfMinuteLimitPlusOne) {
    for (const LimitCase c : {LimitCase{15, 15'300, 16'320}, LimitCase{30, 30'600, 31'620}}) {
        SCOPED_TRACE(c.limit);
        test_support::ResetEverything();
        exam::StartClock(c.limit);
        Ticks(c.minutesReached - 1);
        EXPECT_EQ(ExamClock.Minutes, c.limit - 1);
        Ticks(1);
        EXPECT_EQ(ExamClock.Minutes, c.limit);
        EXPECT_EQ(ExamClock.Seconds, 0);
        EXPECT_EQ(ExamClock.Ticks, 0);
        EXPECT_FALSE(ExamClock.TimeUp);
        Ticks(c.timeUp - c.minutesReached - 1);
        EXPECT_FALSE(ExamClock.TimeUp) << "one tick early";
        EXPECT_EQ(ExamClock.Seconds, 59);
        EXPECT_EQ(ExamClock.Ticks, 16);
        Ticks(1);
        EXPECT_TRUE(ExamClock.TimeUp);
        EXPECT_EQ(ExamClock.Minutes, c.limit) << "Minutes stops at the limit";
        exam::StopClock();
    }
}

TEST_F(ExamClockTest, CountsSecondsOfSeventeenTicks) {
    exam::StartClock(15);
    Ticks(16);
    EXPECT_EQ(ExamClock.Ticks, 16);
    EXPECT_EQ(ExamClock.Seconds, 0);
    Ticks(1);
    EXPECT_EQ(ExamClock.Ticks, 0);
    EXPECT_EQ(ExamClock.Seconds, 1);
    Ticks(17 * 59);
    EXPECT_EQ(ExamClock.Seconds, 0);
    EXPECT_EQ(ExamClock.Minutes, 1);
}

TEST_F(ExamClockTest, StartSavesTheAttachedHandlerAndStopPutsItBack) {
    tui::SetTickHandler(&OtherHandler);
    exam::StartClock(15);
    EXPECT_EQ(tui::GetTickHandler(), &exam::OnTimerTick);
    Ticks(40);
    EXPECT_EQ(OtherTicks, 0u) << "the clock does not pass ticks on";
    exam::StopClock();
    EXPECT_EQ(tui::GetTickHandler(), &OtherHandler);

    const auto ticks = ExamClock.Ticks;
    const auto seconds = ExamClock.Seconds;
    Ticks(2000);
    EXPECT_EQ(ExamClock.Ticks, ticks) << "ticks after StopClock change nothing";
    EXPECT_EQ(ExamClock.Seconds, seconds);
    EXPECT_EQ(ExamClock.Minutes, 0);
    EXPECT_EQ(OtherTicks, 2000u);
}

TEST_F(ExamClockTest, StartResetsTheCountersButNotTheTicks) {
    ExamClock.TimeUp = true;
    ExamClock.Minutes = 7;
    ExamClock.Seconds = 30;
    ExamClock.Ticks = 5;
    exam::StartClock(30);
    EXPECT_FALSE(ExamClock.TimeUp);
    EXPECT_EQ(ExamClock.Minutes, 0);
    EXPECT_EQ(ExamClock.Seconds, 0);
    EXPECT_EQ(ExamClock.Ticks, 5);
    EXPECT_EQ(ExamClock.TimeLimit, 30);
}

TEST_F(ExamClockTest, EveryWayOutReleasesTheClock) {
    exam::StartClock(15);
    tui::ReleaseTickHandler();  // what RunError and Break do first
    EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
    const auto before = tui::MachineTickCount();
    Ticks(3);
    EXPECT_EQ(tui::MachineTickCount(), before + 3);
    // A later StopClock finds nothing to do and leaves the handler alone.
    tui::SetTickHandler(&OtherHandler);
    exam::StopClock();
    EXPECT_EQ(tui::GetTickHandler(), &OtherHandler);
}

// The clock on ticks of the real clock, delivered as a back end's waits
// deliver them: started and stopped again and again, TimeUp read between the
// deliveries as the driver reads it.
TEST_F(ExamClockTest, StartStopAndTimeUpOnTicksOfTheRealClock) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    tui::TickSchedule ticks(tui::TickPeriod{20, 1'000'000});  // 20 us
    const auto waitEnds = [&] { ticks.DeliverDue(Clock::now() - start); };
    // Waits until TimeUp is set, reading it all the while as the driver does.
    const auto timeUpWithin = [&](Clock::duration patience) {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            waitEnds();
            if (ExamClock.TimeUp) return true;
        }
        return false;
    };
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Limit 0: TimeUp with tick 1020 after the start.
        exam::StartClock(0);
        EXPECT_TRUE(timeUpWithin(std::chrono::seconds(20)));
        exam::StopClock();
        EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
        const auto machine = tui::MachineTickCount();
        while (tui::MachineTickCount() == machine) waitEnds();
    }
    // A way out while the clock runs gives the machine its handler back.
    exam::StartClock(15);
    waitEnds();
    tui::ReleaseTickHandler();
    EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
    EXPECT_FALSE(ExamClock.TimeUp);
}

TEST_F(ExamClockTest, AStoppedClockIsNotReleasedAgain) {
    exam::StartClock(15);
    exam::StopClock();
    tui::SetTickHandler(&OtherHandler);  // attached by someone after the test
    tui::ReleaseTickHandler();
    EXPECT_EQ(tui::GetTickHandler(), &OtherHandler);
}

}  // namespace
