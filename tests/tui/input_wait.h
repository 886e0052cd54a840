// A wait the program never makes, for the console and kit tests: it lets the
// scripted input that has arrived in at most `limit` reach the console.
#pragma once

#include "tui/backend.h"
#include "tui/console.h"
#include "tui/console_state.h"

namespace console_test {

// Waits until input arrives or `limit` has passed, whichever comes first,
// and delivers what came. Returns at once while a key waits.
inline void IdleUntilInput(tui::Milliseconds limit) {
    if (!tui::detail::Console.keys.Empty()) return;
    tui::Present();
    tui::detail::PumpInput(limit);
}

}  // namespace console_test
