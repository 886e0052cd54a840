// The timer ticks on real time: exact due times, delivery of every tick due
// in order and once, to the handler attached at that moment, and the
// terminal back end delivering them on the waiting line as its waits end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "tui/readback.h"
#include "tui/terminal/terminal_backend.h"
#include "tui/timer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tui::MachineTickPeriod;
using tui::TickOffset;
using tui::TickSchedule;

constexpr tui::TickPeriod Millisecond{1, 1000};

int ticksSeen = 0;
void CountTick() noexcept { ++ticksSeen; }

class TickDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        tui::ResetTimer();
        ticksSeen = 0;
        tui::SetTickHandler(&CountTick);
    }
    void TearDown() override { tui::ResetTimer(); }
};

TEST_F(TickDeliveryTest, DeadlinesAreExactMultiplesOfThePeriod) {
    EXPECT_EQ(TickOffset(MachineTickPeriod, 0), 0ns);
    EXPECT_EQ(TickOffset(MachineTickPeriod, 1), 54'925'401ns);  // 65536 / 1193182 s, rounded down
    EXPECT_EQ(TickOffset(MachineTickPeriod, 1193182), 65536s);  // no drift over 18 hours
    EXPECT_EQ(TickOffset(MachineTickPeriod, 18), 988'657'220ns);
    // Ten years of ticks do not overflow.
    const std::uint64_t tenYears = 10ull * 365 * 24 * 3600 * 1193182 / 65536;
    EXPECT_GT(TickOffset(MachineTickPeriod, tenYears), std::chrono::hours(24 * 365 * 10 - 1));
    EXPECT_EQ(TickOffset(Millisecond, 1000), 1s);
}

TEST(TickArithmetic, TicksWithinIsTheLastTickDue) {
    for (const std::uint64_t k : {1ull, 2ull, 18ull, 1193182ull, 10ull * 365 * 24 * 3600 * 18}) {
        const auto at = TickOffset(MachineTickPeriod, k);
        EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, at), k) << k;
        EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, at - 1ns), k - 1) << k;
        EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, at + 1ns), k) << k;
    }
    EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, 0ns), 0u);
    EXPECT_EQ(tui::TicksWithin(MachineTickPeriod, -5s), 0u);
    EXPECT_EQ(tui::TicksWithin(Millisecond, 1s), 1000u);
}

// Every tick due is dispatched once, none before it is due, and nothing
// comes between the deliveries: no tick without a wait that ends.
TEST_F(TickDeliveryTest, EveryTickDueIsDeliveredOnceAndNoneEarly) {
    TickSchedule ticks(Millisecond);
    ticks.DeliverDue(0ns);
    EXPECT_EQ(ticksSeen, 0);
    ticks.DeliverDue(999'999ns);
    EXPECT_EQ(ticksSeen, 0) << "one nanosecond early";
    ticks.DeliverDue(1ms);
    EXPECT_EQ(ticksSeen, 1);
    ticks.DeliverDue(1ms);
    EXPECT_EQ(ticksSeen, 1) << "none twice";
    ticks.DeliverDue(5'500us);
    EXPECT_EQ(ticksSeen, 5);
    EXPECT_EQ(ticks.Delivered(), 5u);
    ticks.DeliverDue(3ms);  // an earlier time takes nothing back and gives nothing
    EXPECT_EQ(ticksSeen, 5);

    // A period of an hour: nothing for a long while.
    TickSchedule slow(tui::TickPeriod{3600, 1});
    slow.DeliverDue(59min);
    EXPECT_EQ(ticksSeen, 5);
}

// Each tick reaches the handler attached when it is delivered: the machine's
// own count stands still while another handler takes the ticks, and follows
// again once the machine's handler is back.
TEST_F(TickDeliveryTest, DeliversToTheHandlerAttachedAtThatMoment) {
    TickSchedule ticks(Millisecond);
    tui::ResetTimer();  // the machine's handler
    ticks.DeliverDue(10ms);
    EXPECT_EQ(tui::MachineTickCount(), 10u);
    EXPECT_EQ(ticksSeen, 0);

    tui::SetTickHandler(&CountTick);
    ticks.DeliverDue(16ms);
    EXPECT_EQ(ticksSeen, 6);
    EXPECT_EQ(tui::MachineTickCount(), 10u);

    tui::SetTickHandler(&tui::MachineTick);
    ticks.DeliverDue(20ms);
    EXPECT_EQ(ticksSeen, 6);
    EXPECT_EQ(tui::MachineTickCount(), 14u);
}

// A handler that takes its time, so that deliveries run late against the
// ticks falling due meanwhile.
void CountTickSlowly() noexcept {
    const auto until = Clock::now() + 300us;
    while (Clock::now() < until) {
    }
    CountTick();
}

// Looks at every moment against a running clock, the handler slower than the
// period: no tick is lost, none delivered twice or before it is due.
TEST_F(TickDeliveryTest, LooksAtAnyMomentFindEveryTickDueOnce) {
    tui::SetTickHandler(&CountTickSlowly);
    const auto start = Clock::now();
    TickSchedule ticks(Millisecond);
    for (int i = 0; i < 400; ++i) {
        const auto now = Clock::now();
        ticks.DeliverDue(now - start);
        const auto seen = static_cast<std::uint64_t>(ticksSeen);
        ASSERT_EQ(seen, ticks.Delivered());
        ASSERT_EQ(seen, tui::TicksWithin(Millisecond, now - start));
        std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 100));
    }
}

// The back end's waits: when one ends, by its time running out, by a sleep's
// end or by input, every tick due by then has reached the handler, none
// early, all on the waiting line; between the waits none arrives.
TEST_F(TickDeliveryTest, EveryTickDueIsDeliveredWhenABackEndWaitEnds) {
    int keys[2] = {-1, -1};
    ASSERT_EQ(::pipe(keys), 0);
    const auto before = Clock::now();
    tui::terminal::TerminalBackend backend({keys[0], keys[1], -1}, tui::terminal::ColourMode::Ansi16);
    const auto after = Clock::now();
    const auto seen = [] { return static_cast<std::uint64_t>(ticksSeen); };
    // The ticks due by a moment, counted from the latest and the earliest
    // start the back end can have taken.
    const auto surelyDue = [&](Clock::time_point t) { return tui::TicksWithin(MachineTickPeriod, t - after); };
    const auto atMostDue = [&](Clock::time_point t) { return tui::TicksWithin(MachineTickPeriod, t - before); };

    auto waitEnds = Clock::now() + 300ms;
    EXPECT_EQ(backend.NextEvent(300ms), std::nullopt);
    EXPECT_GE(seen(), surelyDue(waitEnds));
    EXPECT_GE(seen(), 5u);
    EXPECT_LE(seen(), atMostDue(Clock::now()));

    waitEnds = Clock::now() + 200ms;
    backend.Sleep(200ms);
    EXPECT_GE(seen(), surelyDue(waitEnds));
    EXPECT_LE(seen(), atMostDue(Clock::now()));

    // Nothing arrives while the line does not wait.
    const std::uint64_t between = seen();
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(seen(), between);

    Clock::time_point keyTyped{};
    std::thread typist([&] {
        std::this_thread::sleep_for(250ms);
        keyTyped = Clock::now();
        EXPECT_EQ(::write(keys[1], "k", 1), 1);
    });
    EXPECT_EQ(backend.NextEvent(std::nullopt), (tui::InputEvent{tui::InputEvent::Kind::Char, 'k'}));
    typist.join();
    EXPECT_GE(seen(), surelyDue(keyTyped));
    EXPECT_LE(seen(), atMostDue(Clock::now()));

    // A look without waiting, as for the break key, delivers too.
    std::this_thread::sleep_for(120ms);
    const auto looked = Clock::now();
    EXPECT_FALSE(backend.BreakPending());
    EXPECT_GE(seen(), surelyDue(looked));
    ::close(keys[0]);
    ::close(keys[1]);
}

}  // namespace
