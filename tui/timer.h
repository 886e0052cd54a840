// The machine's periodic timer tick (1193182 / 65536 Hz, about 18.2 a second)
// and its time of day.
//
// The program runs on one line, and nothing of it can look at what a tick
// handler counts while it waits for input or time. So the back end delivers
// the ticks as each of its waits ends: every tick due by then, in order, each
// once, to the handler attached at that moment (TickSchedule). A waiting
// program thus never wakes for a tick, and whenever it looks, a handler has
// had every tick due up to its last wait, which ended a moment before.
#pragma once

#include <chrono>
#include <cstdint>

#include "tui/backend.h"

namespace tui {

using TickHandler = void (*)() noexcept;

// A period as a fraction of a second.
struct TickPeriod {
    std::int64_t numerator = 1;    // seconds ...
    std::int64_t denominator = 1;  // ... divided by this
};

// The PC timer: 65536 counts of its 1193182 Hz input.
inline constexpr std::int64_t TimerInputHz = 1193182;
inline constexpr std::int64_t TimerCountsPerTick = 65536;
inline constexpr TickPeriod MachineTickPeriod{TimerCountsPerTick, TimerInputHz};

// The time from the start to tick k, rounded down to a nanosecond.
std::chrono::nanoseconds TickOffset(TickPeriod period, std::uint64_t k);

// The last tick due within `elapsed` of the start: the largest k with
// TickOffset(period, k) <= elapsed.
std::uint64_t TicksWithin(TickPeriod period, std::chrono::nanoseconds elapsed);

TickHandler GetTickHandler();
void SetTickHandler(TickHandler handler);

// Calls the attached handler once.
void DispatchTick() noexcept;

// The ticks of one back end: tick k falls due TickOffset(period, k) after
// its start. Computed from the time, not counted from wake-ups, so the count
// keeps step with the clock however long the waits are.
class TickSchedule {
public:
    explicit TickSchedule(TickPeriod period = MachineTickPeriod) : period_(period) {}

    // Dispatches every tick due within `elapsed` of the start and not yet
    // dispatched, in order.
    void DeliverDue(std::chrono::nanoseconds elapsed);

    // The last tick dispatched.
    std::uint64_t Delivered() const { return delivered_; }

private:
    TickPeriod period_;
    std::uint64_t delivered_ = 0;
};

// The handler attached when the program starts: it counts the machine's own
// ticks, as the system's clock keeper would.
void MachineTick() noexcept;

// The time of day from the back end's wall clock.
TimeOfDay GetTime();

// Back to the state at program start: the machine's handler, count 0.
void ResetTimer();

}  // namespace tui
