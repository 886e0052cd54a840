// Signals while the program has the terminal.
//
// The ten signals that end a process by default and that a user, a shell
// or the system may send it unasked (SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU) and the seven
// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS)
// give the terminal back and then end the process with the signal's own
// default action, so the parent sees what happened. The other signals that
// end a process by default (SIGIO, SIGPWR, SIGSTKFLT, the real-time ones)
// keep that action: the system sends them only to a program that asked for
// them. SIGPIPE and SIGXFSZ are ignored, so that a failed write comes back
// as an error. A window size change (SIGWINCH), a stop (SIGTSTP, SIGTTIN,
// SIGTTOU) and a continue (SIGCONT) only write a byte into a pipe that the
// input wait watches; the redraw, and giving the terminal back before a
// stop, happen there, not in the handler.
#pragma once

#include <signal.h>

#include <string_view>

namespace tui::terminal {

// The notes for standard error at the end (NoteOnLeaving) when the system
// refuses a part of the signal handling: the program's words, given by the
// caller, in views that live as long as the program.
struct SignalSetupNotes {
    // For a handler refused: this, the signal's number, then `handlerRefusedAfter`.
    std::string_view handlerRefusedBefore;
    std::string_view handlerRefusedAfter;
    // For no stack of its own for the crash handler.
    std::string_view noCrashStack;
};

// Installs the handlers. Returns the read end of the wake pipe
// (non-blocking), or -1 when no pipe could be made; without one, window
// changes go unseen and stops keep their default action. What the system
// refuses is noted for standard error at the end in the words of `notes`;
// the program runs on.
int InstallSignalHandlers(const SignalSetupNotes& notes);

// Sets the handler of one signal; false, with a note for standard error at
// the end (once the handlers are installed), when the system refuses it.
bool SetSignalHandler(int signal, void (*handler)(int), int flags);

// What the handlers have said through the wake pipe since it was last read.
struct ArrivedSignals {
    bool windowChanged = false;
    int stop = 0;            // the stop signal asked for, or 0
    bool continued = false;  // the process was stopped and continued
};

// Empties the wake pipe and gives what it said.
ArrivedSignals TakeArrivedSignals(int wakeFd);

// True while a stop asked for is not yet taken, without taking it.
bool StopAsked();

// True when an ending signal waits, held back.
bool EndingSignalWaiting();

// Stops the process as `signal` (SIGTSTP, SIGTTIN or SIGTTOU) does by
// default, so the shell sees the stop it asked for; returns once the process
// is continued.
void StopProcess(int signal);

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

}  // namespace tui::terminal
