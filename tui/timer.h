// The machine's periodic timer tick (1193182 / 65536 Hz, about 18.2 a second)
// and its time of day.
//
// Whoever drives the tick (the back end's timer thread, or virtual time in the
// tests) calls DispatchTick(), which calls the handler attached at that moment.
// The handler slot is atomic, so attaching from the main line while the timer
// thread dispatches is safe.
#pragma once

#include <cstdint>

#include "tui/backend.h"

namespace tui {

using TickHandler = void (*)() noexcept;

inline constexpr long long TimerInputHz = 1193182;  // ticks are this / 65536

TickHandler GetTickHandler();
void SetTickHandler(TickHandler handler);

// Calls the attached handler once; the tick source calls this at every tick.
void DispatchTick() noexcept;

// The handler attached when the program starts: it counts the machine's own
// ticks, as the system's clock keeper would.
void MachineTick() noexcept;
std::uint32_t MachineTickCount();

// The time of day from the back end's wall clock.
TimeOfDay GetTime();

// Back to the state at program start: the machine's handler, count 0.
void ResetTimer();

}  // namespace tui
