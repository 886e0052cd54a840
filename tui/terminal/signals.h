// Signals while the program has the terminal.
//
// Signals that end the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT) and the
// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) release the tick
// handler, give the terminal back and then end the process with the signal's
// own default action, so the parent sees what happened. A window size change
// (SIGWINCH) only writes a byte into a pipe that the input wait watches; the
// redraw happens there, not in the handler.
#pragma once

#include <signal.h>

namespace tui::terminal {

// Installs the handlers. Returns the read end of the window-change pipe
// (non-blocking), or -1 when no pipe could be made.
int InstallSignalHandlers();

// Empties the window-change pipe; true when a change was signalled.
bool TakeWindowChange(int wakeFd);

// The signals that can arrive from outside at any moment, and do harm
// in the middle of writing a frame.
sigset_t AsynchronousSignals();

// While one lives, the calling thread takes none of the asynchronous
// signals: they wait and arrive when it is gone. A frame is written under
// one, since an escape sequence cut in half can leave a terminal stuck.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// Makes the calling thread refuse every signal that has a thread to go to,
// so they reach the main line; faults stay with the thread that made them.
void BlockSignalsInThisThread();

}  // namespace tui::terminal
