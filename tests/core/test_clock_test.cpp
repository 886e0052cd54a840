// The test clock on dispatched ticks.
#include "core/test_clock.h"

#include <gtest/gtest.h>

#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tui/program_exit.h"
#include "tui/timer.h"

namespace {

using exam::TestClock;

// Each call hands one tick to whatever handler is attached, so half an hour of test time passes
// without waiting.
void Ticks(int n) {
    for (int i = 0; i < n; ++i) tui::DispatchTick();
}

std::uint32_t OtherTicks = 0;
void OtherHandler() noexcept { ++OtherTicks; }

// The clock, the attached handler and OtherTicks are all global, so each test starts from a reset
// and leaves one behind.
class TestClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetEverything();
        OtherTicks = 0;
    }
    void TearDown() override { test_support::ResetEverything(); }
};

// A second is 17 ticks, so a minute is 17 * 60 = 1020. For limit 15 that gives 15 * 1020 = 15'300
// for reaching the limit and 16 * 1020 = 16'320 for the end of time; for limit 30 it is 30'600 and
// 31'620.
struct LimitCase {
    std::int16_t limit;
    int minutesReached;  // tick at which Minutes becomes the limit
    int timeUp;          // tick at which TimeUp becomes true
};

TEST_F(TestClockTest, TimeUpComesWithTheEndOfMinuteLimitPlusOne) {
    for (const LimitCase c : {LimitCase{15, 15'300, 16'320}, LimitCase{30, 30'600, 31'620}}) {
        SCOPED_TRACE(c.limit);
        test_support::ResetEverything();
        exam::StartClock(c.limit);
        Ticks(c.minutesReached - 1);
        EXPECT_EQ(TestClock.Minutes.load(), c.limit - 1);
        Ticks(1);
        EXPECT_EQ(TestClock.Minutes.load(), c.limit);
        EXPECT_EQ(TestClock.Seconds.load(), 0);
        EXPECT_EQ(TestClock.Ticks.load(), 0);
        EXPECT_FALSE(TestClock.TimeUp.load());
        // For limit 15 this is 16'320 - 15'300 - 1 = 1019 more ticks, or 59 seconds of 17 and 16
        // over: the last tick before time is up.
        Ticks(c.timeUp - c.minutesReached - 1);
        EXPECT_FALSE(TestClock.TimeUp.load()) << "one tick early";
        EXPECT_EQ(TestClock.Seconds.load(), 59);
        EXPECT_EQ(TestClock.Ticks.load(), 16);
        Ticks(1);
        EXPECT_TRUE(TestClock.TimeUp.load());
        EXPECT_EQ(TestClock.Minutes.load(), c.limit) << "Minutes stops at the limit";
        exam::StopClock();
    }
}

TEST_F(TestClockTest, CountsSecondsOfSeventeenTicks) {
    exam::StartClock(15);
    Ticks(16);
    EXPECT_EQ(TestClock.Ticks.load(), 16);
    EXPECT_EQ(TestClock.Seconds.load(), 0);
    Ticks(1);
    EXPECT_EQ(TestClock.Ticks.load(), 0);
    EXPECT_EQ(TestClock.Seconds.load(), 1);
    // The 59 seconds still missing from the first minute.
    Ticks(17 * 59);
    EXPECT_EQ(TestClock.Seconds.load(), 0);
    EXPECT_EQ(TestClock.Minutes.load(), 1);
}

TEST_F(TestClockTest, StartSavesTheAttachedHandlerAndStopPutsItBack) {
    tui::SetTickHandler(&OtherHandler);
    exam::StartClock(15);
    EXPECT_EQ(tui::GetTickHandler(), &exam::OnTimerTick);
    Ticks(40);
    EXPECT_EQ(OtherTicks, 0u) << "the clock does not pass ticks on";
    exam::StopClock();
    EXPECT_EQ(tui::GetTickHandler(), &OtherHandler);

    // The 40 ticks left the clock at 2 seconds and 6 ticks. A clock still running would pass a
    // full minute in the next 2000.
    const auto ticks = TestClock.Ticks.load();
    const auto seconds = TestClock.Seconds.load();
    Ticks(2000);
    EXPECT_EQ(TestClock.Ticks.load(), ticks) << "ticks after StopClock change nothing";
    EXPECT_EQ(TestClock.Seconds.load(), seconds);
    EXPECT_EQ(TestClock.Minutes.load(), 0);
    EXPECT_EQ(OtherTicks, 2000u);
}

TEST_F(TestClockTest, StartResetsTheCountersButNotTheTicks) {
    TestClock.TimeUp.store(true);
    TestClock.Minutes.store(7);
    TestClock.Seconds.store(30);
    TestClock.Ticks.store(5);
    exam::StartClock(30);
    EXPECT_FALSE(TestClock.TimeUp.load());
    EXPECT_EQ(TestClock.Minutes.load(), 0);
    EXPECT_EQ(TestClock.Seconds.load(), 0);
    // Kept from before, so the first second after this start is 12 ticks long, not 17.
    EXPECT_EQ(TestClock.Ticks.load(), 5);
    EXPECT_EQ(TestClock.TimeLimit.load(), 30);
}

TEST_F(TestClockTest, EveryWayOutReleasesTheClock) {
    exam::StartClock(15);
    tui::ReleaseTickHandler();  // what RunError and Break do first
    EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
    const auto before = tui::MachineTickCount();
    Ticks(3);
    EXPECT_EQ(tui::MachineTickCount(), before + 3);
    // A later StopClock finds nothing to do and leaves the handler alone.
    tui::SetTickHandler(&OtherHandler);
    // The release has already ended the clock's hold; putting the saved handler back now would
    // push out OtherHandler.
    exam::StopClock();
    EXPECT_EQ(tui::GetTickHandler(), &OtherHandler);
}

TEST_F(TestClockTest, AStoppedClockIsNotReleasedAgain) {
    exam::StartClock(15);
    exam::StopClock();
    tui::SetTickHandler(&OtherHandler);  // attached by someone after the test
    // The opposite order: after StopClock, a release must not touch a handler attached later.
    tui::ReleaseTickHandler();
    EXPECT_EQ(tui::GetTickHandler(), &OtherHandler);
}

}  // namespace
