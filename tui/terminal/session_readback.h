// What the tests read back of the terminal session (terminal_session.h); the
// program itself never asks. Only tests include this.
#pragma once

#include <string_view>

namespace tui::terminal {

// True between entering the session and leaving (or suspending) it.
bool SessionActive();

// What RestoreSessionFromSignal writes.
std::string_view PreparedRestoreString();

}  // namespace tui::terminal
