// The machine's periodic timer tick (1193182 / 65536 Hz, about 18.2 a second)
// and its time of day. Tick k is due exactly k periods after the start.
//
// Whoever drives the tick (the back end's timer thread, or virtual time in the
// tests) calls DispatchTick(), which calls the handler attached at that moment.
// The handler slot is atomic, so attaching from the main line while the timer
// thread dispatches is safe.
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

// Calls the attached handler once; the tick source calls this at every tick.
void DispatchTick() noexcept;

// The handler attached when the program starts: it counts the machine's own
// ticks, as the system's clock keeper would.
void MachineTick() noexcept;
std::uint32_t MachineTickCount();

// A tick source may rest while the machine's own handler is all that is
// attached: nothing of the program's runs at those ticks. Meanwhile the
// machine's count follows the time, as `ticksSoFar` (the ticks due since the
// rest began) tells; EndMachineRest adds the ticks of the whole rest.
void BeginMachineRest(std::uint32_t (*ticksSoFar)() noexcept);
void EndMachineRest(std::uint32_t ticks);

// For a resting tick source: the number of attachments of a handler other
// than the machine's so far, and a wait until it is no longer `seen` (or
// WakeTickSource is called). SetTickHandler with the machine's handler, as a
// signal handler does on the way out, wakes nothing: the source finds it at
// its next tick.
std::uint32_t TickAttachments();
void AwaitTickAttachment(std::uint32_t seen);
void WakeTickSource();

// The time of day from the back end's wall clock.
TimeOfDay GetTime();

// Back to the state at program start: the machine's handler, count 0.
void ResetTimer();

}  // namespace tui
