// The program's start on a Linux terminal.
#pragma once

#include <string_view>

#include "tui/backend.h"

namespace tui {

// What the terminal says, in the words of the program that starts it: on
// standard error a line on ending with status 1 for want of a terminal, and
// notes at the end for the parts of the signal handling the system refused
// (tui/terminal/signals.h); on the screen the notice of a window too small.
// Views that live as long as the program.
struct TerminalMessages {
    std::string_view noTerminal;         // /dev/tty does not open
    std::string_view cannotPlaceCursor;  // TERM names a terminal that cannot place the cursor
    std::string_view handlerRefusedBefore;  // before the number of a signal whose handler was refused
    std::string_view handlerRefusedAfter;   // after it
    std::string_view noCrashStack;          // no stack of its own for the crash handler
    std::string_view sizeNotice;            // UTF-8, shown while the window is smaller than 80x25
};

// Opens the controlling terminal (/dev/tty), enters raw mode and the
// alternate screen, turns on mouse reporting, installs the signal handling
// that gives the terminal back on every way out, and returns the back end
// to pass to UseBackend(); the timer ticks fall due from then on. Without a
// controlling terminal it writes `messages.noTerminal` (or, for one that
// cannot place the cursor, `messages.cannotPlaceCursor`) on standard error
// and exits with status 1. Call it once.
Backend& StartTerminal(const TerminalMessages& messages);

}  // namespace tui
