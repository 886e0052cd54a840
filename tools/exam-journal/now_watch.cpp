/*
 * Runs the redraw loop of the watched view and guards the terminal's state around it. WatchNow
 * composes a frame when `due` comes, then sleeps in poll until the next due time, a change told by
 * inotify or a byte in the wake pipe. Ordinary signals reach the loop through that pipe, while the
 * globals tell a handler what to restore when the process must end inside it. TakeTerminal and
 * GiveTerminalBack come in pairs, around the whole loop and around a Ctrl+Z stop.
 */
#include "tools/exam-journal/now_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "tools/common/files.h"
#include "tools/common/utf8.h"
#include "base/cp866.h"
#include "base/system_calls.h"

namespace examjournal {

namespace {

// ---- The terminal's escape sequences -----------------------------------
constexpr std::string_view EnterOtherScreen = "\x1b[?1049h\x1b[?25l";  // other screen, cursor hidden
constexpr std::string_view LeaveOtherScreen = "\x1b[?25h\x1b[?1049l";  // cursor shown, first screen back
constexpr std::string_view CursorHome = "\x1b[H";
constexpr std::string_view ClearToLineEnd = "\x1b[K";
constexpr std::string_view ClearBelow = "\x1b[J";

constexpr std::string_view WatchNote = "Обновляется каждую секунду; Ctrl+C — выход.";

// A redraw at least this often (the time left counts down), and at most
// this often when files change in a burst.
constexpr std::chrono::milliseconds Redraw{1000};
constexpr std::chrono::milliseconds Settle{100};

// ---- What the signal handlers see ----------------------------------------
// The handlers only write a byte into the pipe, except a fatal signal's,
// which gives the terminal back from what is prepared here and ends.
int wakeWrite = -1;
int terminalFd = -1;
bool termiosSaved = false;
termios savedTermios{};
volatile std::sig_atomic_t entered = 0;

constexpr std::array<int, 4> EndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> FatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

volatile std::sig_atomic_t endingAsked = 0;

void GiveBackNow() noexcept;

// A second ending signal before the first is taken (a redraw stuck on a
// share that stopped answering) gives the terminal back at once and ends.
void OnSignal(int signal) {
    // The handler can run between a failed call in the loop and the loop's reading of errno, so
    // errno is put back at the end.
    const int saved = errno;
    const bool ending = signal != SIGWINCH && signal != SIGTSTP && signal != SIGCONT;
    if (ending && endingAsked != 0) {
        GiveBackNow();
        ::_exit(0);
    }
    if (ending) endingAsked = 1;
    const auto byte = static_cast<unsigned char>(signal);
    // The pipe does not block: when it is full this byte is lost, but the bytes already in it wake
    // the loop anyway.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

// Signal handlers call this too, so it must keep to async-signal-safe work: no allocation, no
// streams, no locks.
void GiveBackNow() noexcept {
    if (entered != 0) tui::WriteFully(terminalFd, LeaveOtherScreen);
    if (termiosSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    entered = 0;
}

// The signal is blocked while its handler runs, so the one raised here takes effect on return, and
// the process ends with that signal as its status.
void OnFatalSignal(int signal) {
    GiveBackNow();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restartable system calls made while composing carry on after a signal; poll is not restarted
    // and gives EINTR, which the loop accepts.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// ---- Taking the terminal and giving it back --------------------------------
void TakeTerminal() {
    if (::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &savedTermios) == 0) {
        termios quiet = savedTermios;
        // ISIG stays as it was, so Ctrl+C and Ctrl+Z can still arrive as signals.
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
        termiosSaved = true;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    tui::WriteFully(terminalFd, EnterOtherScreen);
    entered = 1;
}

void GiveTerminalBack() {
    GiveBackNow();
    // After a stop TakeTerminal reads the settings afresh; until then no handler may put back the
    // old ones.
    termiosSaved = false;
}

// Ctrl+Z: the terminal given back while stopped, taken again after.
void StopForAWhile() {
    // The default action has to be in place for the raise to stop the process. The raise returns
    // once the process is continued, and only then are the handler and the screen taken again.
    GiveTerminalBack();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    Handle(SIGTSTP, OnSignal);
    TakeTerminal();
}

std::pair<int, int> TerminalSize() {
    winsize size{};
    if (::ioctl(terminalFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {80, 25};
    return {size.ws_col, size.ws_row};
}

// The first `columns` characters of a line.
std::string_view Cut(std::string_view line, int columns) {
    std::size_t at = 0;
    for (int n = 0; n < columns && at < line.size(); ++n) {
        const tui::Utf8Step step = tui::DecodeUtf8(line.substr(at));
        // A sequence that does not decode counts as one character and moves on by one byte, so the
        // loop cannot stall.
        at += step.length == 0 ? 1 : step.length;
    }
    return line.substr(0, at);
}

// Watches the folders that exist for changes of their files; the pending
// folder may be made later, so each change adds the watches again.
void AddWatches(int inotify, const std::vector<std::string>& watched) {
    // A folder not there yet gets no watch, and adding one already watched does not make a second.
    for (const std::string& folder : watched)
        ::inotify_add_watch(inotify, folder.c_str(),
                            IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ONLYDIR);
}

// Only the fact of a change matters, so the events are thrown away. `fd` must be non-blocking, or
// the read after the last event would wait.
void Drain(int fd) {
    std::array<char, 4096> bytes{};
    while (::read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

}  // namespace

std::string NowFrame(std::string_view text, int columns, int rows) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    const auto fits = static_cast<std::size_t>(std::max(rows, 1));
    // Declared outside the branch because `lines` holds a view of it until the frame is built.
    std::string more;
    if (lines.size() > fits) {
        // The note takes a row itself, hence the + 1: of 30 lines on 25 rows, 24 are shown and the
        // note says 6.
        more = "… и ещё " + std::to_string(lines.size() - fits + 1) + " (увеличьте окно)";
        lines.resize(fits - 1);
        lines.push_back(more);
    }
    std::string frame(CursorHome);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        frame += Cut(lines[i], columns);
        frame += ClearToLineEnd;
        // No line break after the last line: on the bottom row it would scroll the screen.
        if (i + 1 < lines.size()) frame += "\r\n";
    }
    frame += ClearBelow;
    return frame;
}

int WatchNow(int terminal, const std::vector<std::string>& watched, const std::function<std::string()>& compose,
             std::ostream& err) {
    if (::isatty(terminal) != 1) {
        err << "exam-journal: --watch рисует в терминале, а стандартный вывод — не терминал\n";
        return 2;
    }
    std::array<int, 2> wake{};
    if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        err << "exam-journal: --watch: " << tools::FileErrorText(errno) << "\n";
        return 2;
    }
    // The handlers use both globals, so these are set before any handler is installed, and the
    // handlers are in place before the terminal is taken.
    wakeWrite = wake[1];
    terminalFd = terminal;
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify >= 0) AddWatches(inotify, watched);
    for (const int signal : EndingSignals) Handle(signal, OnSignal);
    for (const int signal : FatalSignals) Handle(signal, OnFatalSignal);
    Handle(SIGWINCH, OnSignal);
    Handle(SIGTSTP, OnSignal);
    Handle(SIGCONT, OnSignal);
    TakeTerminal();

    std::string last;
    auto due = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= due) {
            const auto [columns, rows] = TerminalSize();
            std::string frame = NowFrame(compose() + "\n" + std::string(WatchNote), columns, rows);
            if (frame != last) tui::WriteFully(terminal, frame);
            last = std::move(frame);
            due = now + Redraw;
        }
        std::array<pollfd, 2> waits{{{wake[0], POLLIN, 0}, {inotify, POLLIN, 0}}};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        // When inotify could not be started, only the pipe is polled and the timed redraw remains.
        const int ready = ::poll(waits.data(), inotify >= 0 ? 2 : 1, static_cast<int>(std::max<long long>(0, wait.count())));
        if (ready < 0 && errno != EINTR) break;
        if (inotify >= 0 && (waits[1].revents & POLLIN) != 0) {
            Drain(inotify);
            AddWatches(inotify, watched);
            // Taking the earlier time lets a burst bring the redraw forward but not put it off:
            // with 700 ms to go the first change makes it 100 ms, and another 50 ms later leaves
            // the remaining 50.
            due = std::min(due, std::chrono::steady_clock::now() + Settle);
        }
        if ((waits[0].revents & POLLIN) == 0) continue;
        unsigned char signal = 0;
        bool ending = false;
        while (::read(wake[0], &signal, 1) == 1) {
            if (signal == SIGTSTP) {
                StopForAWhile();
                last.clear();
            } else if (signal == SIGWINCH || signal == SIGCONT) {
                // Forgetting the last frame forces a write, since the screen may have changed
                // while the text did not.
                last.clear();
            } else {
                ending = true;
            }
            due = std::chrono::steady_clock::now();
        }
        if (ending) break;
    }
    GiveTerminalBack();
    // The pipe stays open, because the handlers stay installed and may still write to it.
    if (inotify >= 0) ::close(inotify);
    return 0;
}

}  // namespace examjournal
