// The terminal taken over for the program and given back on every way out.
//
// Entering makes each change in turn (raw mode, writes that never block,
// alternate screen, colours and palette, mouse reporting, hidden cursor) and
// records how to undo it; leaving undoes them in reverse order, without
// hanging on a terminal that has stopped reading. The undo of every screen
// mode is also kept as one prepared string, so a fatal signal handler can
// give the terminal back with a single write() and tcsetattr(), both safe in
// a signal handler.
//
// There is one terminal per process, so this is global state.
#pragma once

#include <string_view>

#include "tui/terminal/terminal_colours.h"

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

// Giving the terminal back for a stop, and taking it again on continuing:
// SuspendSession leaves as LeaveSession does but keeps what EnterSession was
// given; ResumeSession enters again with it (the terminal's modes saved
// anew, as the shell hands them over). Each does nothing when there is
// nothing to do.
void SuspendSession();
void ResumeSession();

// False when the session's terminal has another process group in the
// foreground: from the background the terminal is not the program's to change.
bool SessionInForeground();

}  // namespace tui::terminal
