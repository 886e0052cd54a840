// The program's start on a Linux terminal.
#pragma once

#include "tui/backend.h"

namespace tui {

// Opens the controlling terminal (/dev/tty), enters raw mode and the
// alternate screen, turns on mouse reporting, installs the signal handling
// that gives the terminal back on every way out, and returns the back end
// to pass to UseBackend(); the timer ticks fall due from then on. Without a
// controlling terminal it writes one line on standard error and exits with
// status 1. Call it once.
Backend& StartTerminal();

}  // namespace tui
