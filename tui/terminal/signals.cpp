#include "tui/terminal/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>

#include "tui/program_exit.h"
#include "base/text.h"
#include "tui/terminal/terminal_session.h"

namespace tui::terminal {

namespace {

// The signals a program may be sent unasked that end it, and the crashes,
// give the terminal back first (signals.h). SIGPIPE and SIGXFSZ are ignored
// instead: a failed write then comes back as an error, and a journal past a
// file-size limit is reported as a full disk with no partial line, not as a
// killed program.
constexpr std::array<int, 10> EndingSignals = {SIGTERM, SIGHUP,   SIGINT,  SIGQUIT, SIGUSR1,
                                               SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF, SIGXCPU};
constexpr std::array<int, 7> CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array<int, 2> IgnoredSignals = {SIGPIPE, SIGXFSZ};
constexpr std::array<int, 3> StopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

// The bytes the handlers write into the wake pipe.
constexpr char WindowChanged = 'w';
constexpr char StopRequested = 's';
constexpr char Continued = 'c';

// The crash handler runs on a stack of its own, so that even a stack overflow
// gives the terminal back.
alignas(16) std::array<char, 64 * 1024> crashStack{};

SignalSetupNotes setupNotes;
int wakeWriteFd = -1;
std::atomic<int> askedStop{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop asked for is set in a signal handler");

void OnFatalSignal(int signal) {
    RestoreSessionFromSignal();
    // SA_RESETHAND has put the default action back and SA_NODEFER leaves the
    // signal unblocked, so this ends the process the way the signal would have.
    ::raise(signal);
}

void Wake(char what) {
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t n = ::write(wakeWriteFd, &what, 1);  // a full pipe already wakes the wait
    errno = savedErrno;
}

void OnWindowChange(int) { Wake(WindowChanged); }

void OnStop(int signal) {
    askedStop.store(signal);
    Wake(StopRequested);
}

void OnContinue(int) { Wake(Continued); }

int MakeWakePipe() {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) return -1;
    for (const int fd : ends) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeWriteFd = ends[1];
    return ends[0];
}

}  // namespace

bool SetSignalHandler(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (::sigaction(signal, &action, nullptr) == 0) return true;
    if (!setupNotes.handlerRefusedBefore.empty()) {
        std::string note(setupNotes.handlerRefusedBefore);
        note += Decimal(signal).View();
        note += setupNotes.handlerRefusedAfter;
        NoteOnLeaving(note);
    }
    return false;
}

int InstallSignalHandlers(const SignalSetupNotes& notes) {
    setupNotes = notes;
    const int wakeFd = MakeWakePipe();
    stack_t alternate{};
    alternate.ss_sp = crashStack.data();
    alternate.ss_size = crashStack.size();
    // Without a stack of its own a crash handler runs on the program's stack,
    // which serves for every crash but an overflow of that stack.
    if (::sigaltstack(&alternate, nullptr) != 0) NoteOnLeaving(notes.noCrashStack);
    for (const int signal : EndingSignals) SetSignalHandler(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
    for (const int signal : CrashSignals) SetSignalHandler(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    for (const int signal : IgnoredSignals) SetSignalHandler(signal, SIG_IGN, 0);
    if (wakeFd >= 0) {
        SetSignalHandler(SIGWINCH, OnWindowChange, SA_RESTART);
        // No SA_RESTART for the stops: a read or write of the terminal from
        // the background raises SIGTTIN or SIGTTOU, and restarted it would
        // raise it again for ever. Interrupted, it lets the wait take the stop.
        for (const int signal : StopSignals) SetSignalHandler(signal, OnStop, 0);
        SetSignalHandler(SIGCONT, OnContinue, SA_RESTART);
    }
    return wakeFd;
}

ArrivedSignals TakeArrivedSignals(int wakeFd) {
    ArrivedSignals arrived;
    if (wakeFd < 0) return arrived;
    std::array<char, 64> bytes{};
    for (ssize_t n; (n = ::read(wakeFd, bytes.data(), bytes.size())) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            switch (bytes[static_cast<std::size_t>(i)]) {
                case StopRequested:
                    if (const int signal = askedStop.exchange(0)) arrived.stop = signal;
                    break;
                case Continued: arrived.continued = true; break;
                default: arrived.windowChanged = true; break;
            }
        }
    }
    return arrived;
}

bool StopAsked() { return askedStop.load() != 0; }

bool EndingSignalWaiting() {
    sigset_t waiting;
    if (::sigpending(&waiting) != 0) return false;
    for (const int signal : EndingSignals)
        if (sigismember(&waiting, signal) == 1) return true;
    return false;
}

void StopProcess(int signal) {
    SetSignalHandler(signal, SIG_DFL, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigset_t previous;
    ::pthread_sigmask(SIG_UNBLOCK, &only, &previous);
    ::raise(signal);  // the process stops here until it is continued
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    SetSignalHandler(signal, OnStop, 0);
}

sigset_t AsynchronousSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : EndingSignals) sigaddset(&set, signal);
    sigaddset(&set, SIGWINCH);
    return set;
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = AsynchronousSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tui::terminal
