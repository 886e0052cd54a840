// The terminal taken over for the program and given back on every way out.
//
// Entering makes each change in turn (raw mode, alternate screen, colours
// and palette, mouse reporting, hidden cursor) and records how to undo it; leaving undoes them
// in reverse order. The undo of every screen mode is also kept as one
// prepared string, so a fatal signal handler can give the terminal back with
// a single write() and tcsetattr(), both safe in a signal handler.
//
// There is one terminal per process, so this is global state.
#pragma once

#include <string_view>

#include "tui/terminal/colours.h"

namespace tui::terminal {

// Takes over the terminal on `fd`, with the palette change `palette` (none
// when empty). On something that is not a terminal (a pipe in the tests) the
// raw mode step is left out and the rest is written.
void EnterSession(int fd, PaletteChange palette = {});

// Gives the terminal back, undoing every recorded step in reverse. Does
// nothing when no session is active, so every way out may call it.
void LeaveSession();

// LeaveSession for signal handlers: only async-signal-safe calls.
void RestoreSessionFromSignal() noexcept;

bool SessionActive();

// What RestoreSessionFromSignal writes, for tests.
std::string_view PreparedRestoreString();

}  // namespace tui::terminal
