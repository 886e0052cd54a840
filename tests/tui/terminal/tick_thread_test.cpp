// The tick thread: exact deadlines, dispatching, stopping.
#include "tui/terminal/tick_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tui/timer.h"

namespace {

using namespace std::chrono_literals;
using tui::MachineTickPeriod;
using tui::TickOffset;
using tui::terminal::TickThread;

std::atomic<int> ticksSeen{0};
void CountTick() noexcept { ticksSeen.fetch_add(1); }

class TickThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ticksSeen = 0;
        tui::SetTickHandler(&CountTick);
    }
    void TearDown() override { tui::ResetTimer(); }
};

TEST_F(TickThreadTest, DeadlinesAreExactMultiplesOfThePeriod) {
    EXPECT_EQ(TickOffset(MachineTickPeriod, 0), 0ns);
    EXPECT_EQ(TickOffset(MachineTickPeriod, 1), 54'925'401ns);  // 65536 / 1193182 s, rounded down
    EXPECT_EQ(TickOffset(MachineTickPeriod, 1193182), 65536s);  // no drift over 18 hours
    EXPECT_EQ(TickOffset(MachineTickPeriod, 18), 988'657'220ns);
    // Ten years of ticks do not overflow.
    const std::uint64_t tenYears = 10ull * 365 * 24 * 3600 * 1193182 / 65536;
    EXPECT_GT(TickOffset(MachineTickPeriod, tenYears), std::chrono::hours(24 * 365 * 10 - 1));
    EXPECT_EQ(TickOffset(tui::TickPeriod{1'000'000, 1'000'000'000}, 1000), 1s);
}

TEST_F(TickThreadTest, DispatchesTicksUntilStopped) {
    TickThread ticks(1ms);
    while (ticksSeen.load() < 5) std::this_thread::sleep_for(1ms);
    ticks.Stop();
    const int stopped = ticksSeen.load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticksSeen.load(), stopped);  // nothing after Stop returned
    ticks.Stop();                          // stopping twice is harmless
}

TEST_F(TickThreadTest, StopDoesNotWaitForTheNextTick) {
    const auto start = std::chrono::steady_clock::now();
    {
        TickThread ticks(std::chrono::hours(1));  // the destructor stops it
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(ticksSeen.load(), 0);
}

TEST_F(TickThreadTest, DispatchesToTheHandlerAttachedAtThatMoment) {
    TickThread ticks(1ms);
    while (ticksSeen.load() < 2) std::this_thread::sleep_for(1ms);
    tui::ResetTimer();  // the machine's handler again
    const int seen = ticksSeen.load();
    const auto machineBefore = tui::MachineTickCount();
    while (tui::MachineTickCount() < machineBefore + 2) std::this_thread::sleep_for(1ms);
    ticks.Stop();
    EXPECT_LE(ticksSeen.load(), seen + 1);  // at most one tick already under way
}

}  // namespace
