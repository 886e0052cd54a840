#include "tui/terminal/terminal_session.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "tui/system_calls.h"
#include "tui/terminal/escape_codes.h"

namespace tui::terminal {

namespace {

// One change made to the terminal and its undo.
struct UndoStep {
    bool restoresTermios = false;  // else: write `undo`
    std::string_view undo;
};

constexpr std::size_t MaxSteps = 12;
constexpr std::size_t RestoreCapacity = 128;

struct Session {
    std::atomic<bool> active{false};
    int fd = -1;
    termios saved{};
    std::array<UndoStep, MaxSteps> steps{};
    std::size_t stepCount = 0;
    // The write-steps' undo strings, last step first.
    std::array<char, RestoreCapacity> restore{};
    std::size_t restoreLength = 0;
};

Session session;

void PrepareRestoreString() {
    session.restoreLength = 0;
    for (std::size_t i = session.stepCount; i-- > 0;) {
        const UndoStep& step = session.steps[i];
        if (step.restoresTermios) continue;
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
    WriteFully(session.fd, on);
    Record({false, off});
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
    Record({true, {}});
}

}  // namespace

void EnterSession(int fd, PaletteChange palette) {
    if (session.active.load()) return;
    session.fd = fd;
    session.stepCount = 0;
    session.restoreLength = 0;
    EnterRawMode();
    Switch(esc::EnterAlternateScreen, esc::LeaveAlternateScreen);
    // The frames set colours; leaving gives the terminal its own back, also
    // where there is no alternate screen to leave (the Linux console).
    Record({false, esc::ResetAttributes});
    if (!palette.set.empty()) Switch(palette.set, palette.reset);
    Switch(esc::MouseButtonsOn, esc::MouseButtonsOff);
    Switch(esc::MouseMotionOn, esc::MouseMotionOff);
    Switch(esc::MouseSgrOn, esc::MouseSgrOff);
    Switch(esc::HideCursor, esc::ShowCursor);
    session.active.store(true);
}

void LeaveSession() {
    if (!session.active.exchange(false)) return;
    for (std::size_t i = session.stepCount; i-- > 0;) {
        const UndoStep& step = session.steps[i];
        // TCSAFLUSH drops input not read yet, so mouse reports still on their
        // way do not end up at the shell's prompt.
        if (step.restoresTermios) ::tcsetattr(session.fd, TCSAFLUSH, &session.saved);
        else WriteFully(session.fd, step.undo);
    }
    session.stepCount = 0;
}

void RestoreSessionFromSignal() noexcept {
    if (!session.active.exchange(false)) return;
    WriteFully(session.fd, {session.restore.data(), session.restoreLength});
    if (session.stepCount > 0 && session.steps[0].restoresTermios)
        ::tcsetattr(session.fd, TCSAFLUSH, &session.saved);
}

bool SessionActive() { return session.active.load(); }

std::string_view PreparedRestoreString() { return {session.restore.data(), session.restoreLength}; }

}  // namespace tui::terminal
