// The tick thread: exact deadlines, dispatching, stopping.
#include "tui/terminal/tick_thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "tui/terminal/terminal_backend.h"
#include "tui/timer.h"

namespace {

using namespace std::chrono_literals;
using tui::MachineTickPeriod;
using tui::TickOffset;
using tui::terminal::TickThread;

std::atomic<int> ticksSeen{0};
thread_local int ticksOnThisLine = 0;  // of ticksSeen, those handed out on the calling thread
void CountTick() noexcept {
    ticksSeen.fetch_add(1);
    ++ticksOnThisLine;
}

class TickThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ticksSeen = 0;
        ticksOnThisLine = 0;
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

namespace {

TEST(TickArithmetic, TicksWithinIsTheLastTickDue) {
    for (const std::uint64_t k : {1ull, 2ull, 18ull, 1193182ull, 10ull * 365 * 24 * 3600 * 18}) {
        const auto at = TickOffset(MachineTickPeriod, k);
        EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, at), k) << k;
        EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, at - 1ns), k - 1) << k;
        EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, at + 1ns), k) << k;
    }
    EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, 0ns), 0u);
    EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, -5s), 0u);
    EXPECT_EQ(tui::TicksWithin(tui::TickPeriod{1'000'000, 1'000'000'000}, 1s), 1000u);
}

// With only the machine's handler attached the thread rests; the machine's
// count follows the time all the same. Another handler wakes it, and while
// that one gets the ticks the machine's count stands still.
TEST_F(TickThreadTest, RestsWhileOnlyTheMachinesHandlerIsAttached) {
    tui::ResetTimer();
    TickThread ticks(1ms);
    while (tui::MachineTickCount() < 10) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(ticksSeen.load(), 0);

    tui::SetTickHandler(&CountTick);
    while (ticksSeen.load() < 3) std::this_thread::sleep_for(1ms);
    const auto machine = tui::MachineTickCount();
    while (ticksSeen.load() < 6) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(tui::MachineTickCount(), machine);

    tui::ResetTimer();  // the count from 0, and the thread rests again
    while (tui::MachineTickCount() < 5) std::this_thread::sleep_for(1ms);
    const int seen = ticksSeen.load();
    std::this_thread::sleep_for(5ms);
    EXPECT_LE(ticksSeen.load(), seen + 1);  // at most one tick already under way
}

TEST_F(TickThreadTest, ARestingThreadStopsAtOnce) {
    tui::ResetTimer();
    TickThread ticks(std::chrono::hours(1));
    std::this_thread::sleep_for(2ms);  // let it reach its rest
    ticks.Stop();
    EXPECT_EQ(tui::MachineTickCount(), 0u);
}

// While the main line sleeps the thread hands out nothing (beyond a tick
// already under way); as it wakes, the main line gets every tick due by then,
// each once, on its own line, and the thread goes on live from the next.
TEST_F(TickThreadTest, TicksDueWhileTheMainLineSleepsComeAsItWakes) {
    using Clock = std::chrono::steady_clock;
    const tui::TickPeriod period{1, 1000};
    const auto before = Clock::now();
    TickThread ticks(1ms);
    const auto after = Clock::now();
    while (ticksSeen.load() < 3) std::this_thread::sleep_for(1ms);

    ticks.MainLineSleeps();
    const int asleep = ticksSeen.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_LE(ticksSeen.load(), asleep + 1);
    const auto waking = Clock::now();
    ticks.MainLineWakes();
    const auto seen = static_cast<std::uint64_t>(ticksSeen.load());
    const auto woken = Clock::now();
    const std::uint64_t dueAtWaking = tui::TicksWithin(period, waking - after);
    EXPECT_GE(seen, dueAtWaking);
    EXPECT_LE(seen, tui::TicksWithin(period, woken - before));  // none twice, none early
    EXPECT_GE(static_cast<std::uint64_t>(ticksOnThisLine), dueAtWaking - static_cast<std::uint64_t>(asleep) - 1);

    while (static_cast<std::uint64_t>(ticksSeen.load()) < seen + 3) std::this_thread::sleep_for(1ms);
    EXPECT_LE(static_cast<std::uint64_t>(ticksSeen.load()), tui::TicksWithin(period, Clock::now() - before));
}

TEST_F(TickThreadTest, StopsAtOnceWhileTheMainLineSleeps) {
    TickThread ticks(1ms);
    while (ticksSeen.load() < 2) std::this_thread::sleep_for(1ms);
    ticks.MainLineSleeps();
    ticks.Stop();
    const int stopped = ticksSeen.load();
    ticks.MainLineWakes();  // a stopped thread's ticks are over
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(ticksSeen.load(), stopped);
}

// The back end's waits sleep the main line: when a wait ends, by its time
// running out or by input, every tick due by then has reached the handler.
TEST_F(TickThreadTest, EveryTickDueIsDeliveredWhenABackEndWaitEnds) {
    using Clock = std::chrono::steady_clock;
    const tui::TickPeriod period{1, 1000};
    int keys[2] = {-1, -1};
    ASSERT_EQ(::pipe(keys), 0);
    TickThread ticks(1ms);
    const auto started = Clock::now();
    tui::terminal::TerminalBackend backend({keys[0], keys[1], -1}, tui::terminal::ColourMode::Ansi16, &ticks);
    // The ticks due by the end of a wait that begins now and lasts 40 ms.
    const auto dueAfterWait = [&] { return tui::TicksWithin(period, Clock::now() + 40ms - started); };
    const auto seen = [] { return static_cast<std::uint64_t>(ticksSeen.load()); };

    std::uint64_t due = dueAfterWait();
    EXPECT_EQ(backend.NextEvent(40ms), std::nullopt);
    EXPECT_GE(seen(), due);
    due = dueAfterWait();
    backend.Sleep(40ms);
    EXPECT_GE(seen(), due);

    std::uint64_t dueAtKey = 0;
    std::thread typist([&] {
        std::this_thread::sleep_for(40ms);
        dueAtKey = tui::TicksWithin(period, Clock::now() - started);
        EXPECT_EQ(::write(keys[1], "k", 1), 1);
    });
    EXPECT_EQ(backend.NextEvent(std::nullopt), (tui::InputEvent{tui::InputEvent::Kind::Char, 'k'}));
    typist.join();
    EXPECT_GE(seen(), dueAtKey);
    EXPECT_GT(ticksOnThisLine, 0);  // the main line delivered those of its sleeps
    ticks.Stop();
    ::close(keys[0]);
    ::close(keys[1]);
}

// A handler that takes its time, so that the main line's sleeps and wakings
// fall in the middle of the thread's deliveries too.
void CountTickSlowly() noexcept {
    const auto until = std::chrono::steady_clock::now() + 300us;
    while (std::chrono::steady_clock::now() < until) {
    }
    CountTick();
}

// Sleeps and wakings at every moment of the thread's work: no tick is lost,
// none delivered twice or before it is due, and nothing waits for ever.
TEST_F(TickThreadTest, ShortSleepsAmongTheThreadsDeliveriesKeepEveryTickOnce) {
    using Clock = std::chrono::steady_clock;
    const tui::TickPeriod period{1, 1000};
    tui::SetTickHandler(&CountTickSlowly);
    const auto before = Clock::now();
    TickThread ticks(1ms);
    const auto after = Clock::now();
    for (int i = 0; i < 400; ++i) {
        ticks.MainLineSleeps();
        std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 100));
        const auto waking = Clock::now();
        ticks.MainLineWakes();
        const auto seen = static_cast<std::uint64_t>(ticksSeen.load());
        ASSERT_GE(seen, tui::TicksWithin(period, waking - after));
        ASSERT_LE(seen, tui::TicksWithin(period, Clock::now() - before));
        std::this_thread::sleep_for(std::chrono::microseconds(i % 5 * 150));
    }
}

}  // namespace
