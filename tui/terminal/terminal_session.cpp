#include "tui/terminal/terminal_session.h"

#include "tui/terminal/session_readback.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "tui/terminal/escape_codes.h"

namespace tui::terminal {

namespace {

// One change made to the terminal and its undo.
struct UndoStep {
    enum class Kind : std::uint8_t {
        Write,      // write `undo`
        Termios,    // set the saved terminal modes again
        FileFlags,  // set the saved file status flags again
    };
    Kind kind = Kind::Write;
    std::string_view undo;
};

constexpr std::size_t MaxSteps = 12;
constexpr std::size_t RestoreCapacity = 256;
// Every undo string EnterSession can record, the longest palette reset among them.
static_assert(esc::LeaveAlternateScreen.size() + esc::ResetAttributes.size() +
                      std::max(Osc104EachEntry.View().size(), esc::LinuxResetPalette.size()) +
                      esc::MouseButtonsOff.size() + esc::MouseMotionOff.size() + esc::MouseSgrOff.size() +
                      esc::ShowCursor.size() <=
                  RestoreCapacity);

// How long giving the terminal back waits for a terminal that takes no
// output, before and after dropping the output stuck on its way.
constexpr int RestoreWaitMs = 200;
constexpr int RestoreRetryMs = 100;

struct Session {
    std::atomic<bool> active{false};
    bool suspended = false;  // given back for a stop, to be taken again
    int fd = -1;
    PaletteChange palette;
    termios saved{};
    int savedFlags = 0;
    std::array<UndoStep, MaxSteps> steps{};
    std::size_t stepCount = 0;
    // The write-steps' undo strings, last step first.
    std::array<char, RestoreCapacity> restore{};
    std::size_t restoreLength = 0;
};

Session session;

long MillisecondsSince(const timespec& start) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

// Writes `bytes`, waiting at most `limitMs` in all for the terminal to take
// them. False when they did not all go out: the terminal has stopped reading
// or is gone. Only async-signal-safe calls.
bool WriteWithin(int fd, std::string_view bytes, int limitMs) noexcept {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        const long left = limitMs - MillisecondsSince(start);
        if (left <= 0 || n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
        if (errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, static_cast<int>(left));
        }
    }
    return true;
}

// Gives the terminal back: every undo string in one write, then the file
// flags and the terminal modes. A terminal that has stopped reading does not
// hold this up: after a short wait the output stuck on its way (part of a
// frame) is dropped so that the undo strings can go out, and the modes are
// set at once rather than after the output has drained. Only
// async-signal-safe calls.
void GiveBack() noexcept {
    const std::string_view restore{session.restore.data(), session.restoreLength};
    if (!WriteWithin(session.fd, restore, RestoreWaitMs)) {
        ::tcflush(session.fd, TCOFLUSH);
        WriteWithin(session.fd, restore, RestoreRetryMs);
    }
    for (std::size_t i = session.stepCount; i-- > 0;) {
        const UndoStep& step = session.steps[i];
        if (step.kind == UndoStep::Kind::FileFlags) ::fcntl(session.fd, F_SETFL, session.savedFlags);
        if (step.kind == UndoStep::Kind::Termios) {
            // Input not read yet is dropped, so mouse reports still on their
            // way do not end up at the shell's prompt.
            ::tcflush(session.fd, TCIFLUSH);
            ::tcsetattr(session.fd, TCSANOW, &session.saved);
        }
    }
}

void PrepareRestoreString() {
    session.restoreLength = 0;
    for (std::size_t i = session.stepCount; i-- > 0;) {
        const UndoStep& step = session.steps[i];
        if (step.kind != UndoStep::Kind::Write) continue;
        step.undo.copy(session.restore.data() + session.restoreLength, step.undo.size());
        session.restoreLength += step.undo.size();
    }
}

void Record(UndoStep step) {
    session.steps[session.stepCount++] = step;
    PrepareRestoreString();
}

// Sends a mode change and records the sequence that undoes it.
void Switch(std::string_view on, std::string_view off) {
    WriteWithin(session.fd, on, RestoreWaitMs);
    Record({UndoStep::Kind::Write, off});
}

// Writes never block: a frame goes out as far as the terminal takes it and
// the writer waits in poll(), where it can see a signal, and the way out
// cannot hang on a terminal that has stopped reading. On /dev/tty, opened by
// the program itself, the flag is its own; the undo is for anyone else's.
void WriteWithoutBlocking() {
    session.savedFlags = ::fcntl(session.fd, F_GETFL);
    if (session.savedFlags < 0 || ::fcntl(session.fd, F_SETFL, session.savedFlags | O_NONBLOCK) != 0) return;
    Record({UndoStep::Kind::FileFlags, {}});
}

// The input arrives byte by byte as typed, untranslated, and no key acts on
// the program by itself; the output goes out as the renderer wrote it.
void EnterRawMode() {
    termios raw{};
    if (::tcgetattr(session.fd, &session.saved) != 0) return;  // not a terminal
    raw = session.saved;
    // No SIGINT on a line break condition; keep 8-bit bytes (UTF-8) whole;
    // Enter arrives as CR (13), as the console expects; no flow control, so
    // Ctrl-S and Ctrl-Q reach the line editor as keys.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | INPCK | ISTRIP | ICRNL | INLCR | IGNCR | IXON | PARMRK);
    // The renderer places every byte itself: no "\n" to "\r\n" translation.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Eight-bit characters, no parity.
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // No echo (the console echoes what it reads); keys one at a time, not
    // lines; ISIG off so Ctrl-C arrives as the byte 3, the program's break
    // key, and Ctrl-Z and Ctrl-\ as bytes too; IEXTEN off so Ctrl-V and
    // Ctrl-O are not swallowed.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // A read returns as soon as one byte is there; poll() does the waiting.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(session.fd, TCSAFLUSH, &raw) != 0) return;
    Record({UndoStep::Kind::Termios, {}});
}

}  // namespace

void EnterSession(int fd, PaletteChange palette) {
    if (session.active.load()) return;
    session.fd = fd;
    session.palette = palette;
    session.suspended = false;
    session.stepCount = 0;
    session.restoreLength = 0;
    EnterRawMode();
    WriteWithoutBlocking();
    Switch(esc::EnterAlternateScreen, esc::LeaveAlternateScreen);
    // The frames set colours; leaving gives the terminal its own back, also
    // where there is no alternate screen to leave (the Linux console).
    Record({UndoStep::Kind::Write, esc::ResetAttributes});
    if (!palette.set.empty()) Switch(palette.set, palette.reset);
    Switch(esc::MouseButtonsOn, esc::MouseButtonsOff);
    Switch(esc::MouseMotionOn, esc::MouseMotionOff);
    Switch(esc::MouseSgrOn, esc::MouseSgrOff);
    Switch(esc::HideCursor, esc::ShowCursor);
    session.active.store(true);
}

void LeaveSession() {
    session.suspended = false;
    if (!session.active.exchange(false)) return;
    GiveBack();
    session.stepCount = 0;
}

void SuspendSession() {
    if (!session.active.exchange(false)) return;
    GiveBack();
    session.stepCount = 0;
    session.suspended = true;
}

void ResumeSession() {
    if (session.suspended) EnterSession(session.fd, session.palette);
}

bool SessionInForeground() {
    if (!session.active.load() && !session.suspended) return true;
    const pid_t group = ::tcgetpgrp(session.fd);
    return group < 0 || group == ::getpgrp();  // not a controlling terminal: no one else's either
}

void RestoreSessionFromSignal() noexcept {
    if (!session.active.exchange(false)) return;
    GiveBack();
}

bool SessionActive() { return session.active.load(); }

std::string_view PreparedRestoreString() { return {session.restore.data(), session.restoreLength}; }

}  // namespace tui::terminal
