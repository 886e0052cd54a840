#include "tui/terminal/terminal_backend.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "base/system_calls.h"
#include "tui/terminal/signals.h"
#include "tui/terminal/terminal_session.h"

namespace tui::terminal {

namespace {

constexpr int StandardOutput = 1;
constexpr int StandardError = 2;
constexpr std::size_t ReadChunk = 4096;

// A terminal that has taken none of a frame for this long has stopped reading
// (flow control, a stuck connection); until then a full buffer is taken for
// a busy one. While writing, the wait for room is looked at this often.
constexpr std::chrono::milliseconds StallLimit{300};
constexpr int StallPollMs = 50;

// Writes a whole frame to a terminal whose writes never block. False when the
// frame was given up unfinished: the terminal is gone, or it has stopped
// reading and an ending signal or a stop is waiting, which must not wait for
// it. A terminal that reads always gets the whole frame.
bool WriteFrame(int fd, std::string_view bytes) {
    auto progress = std::chrono::steady_clock::now();
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            progress = std::chrono::steady_clock::now();
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
        // A write from the background raises SIGTTOU again at every try.
        if (errno == EINTR) {
            if (StopAsked()) return false;
            continue;
        }
        if (std::chrono::steady_clock::now() - progress >= StallLimit && (EndingSignalWaiting() || StopAsked()))
            return false;
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, StallPollMs);
    }
    return true;
}

// Milliseconds for poll() until `wakeAt`, rounded up so that the wait never
// ends before the deadline and turns into a spin of zero-length waits.
int PollTimeout(std::optional<SteadyTime> wakeAt, SteadyTime now) {
    if (!wakeAt) return -1;
    if (*wakeAt <= now) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count());
}

std::optional<SteadyTime> Earlier(std::optional<SteadyTime> a, std::optional<SteadyTime> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

TerminalBackend::TerminalBackend(TerminalChannels channels, ColourMode mode, bool erasesInBackground)
    : channels_(channels), ticksStart_(std::chrono::steady_clock::now()), renderer_(mode, erasesInBackground) {
    out_.reserve(64 * 1024);  // a full redraw in true colour fits without growing
    ReadWindowSize();
}

bool TerminalBackend::WindowTooSmall() const { return columns_ < ScreenWidth || rows_ < ScreenHeight; }

void TerminalBackend::ReadWindowSize() {
    winsize size{};
    if (::ioctl(channels_.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns_ = size.ws_col;
        rows_ = size.ws_row;
    } else {  // not a terminal: take it as exactly the screen's size
        columns_ = ScreenWidth;
        rows_ = ScreenHeight;
    }
    renderer_.SetWindow(columns_, rows_);
}

void TerminalBackend::Present(const Frame& frame) {
    if (frame == shown_ && !fullRedrawDue_) return;
    if (WindowTooSmall()) {
        shown_ = frame;  // drawn once the window is large enough
        if (!noticeShown_) Show(Redraw::Full);
        return;
    }
    out_.clear();
    renderer_.Render(frame, fullRedrawDue_ ? Redraw::Full : Redraw::Changes, out_);
    shown_ = frame;
    fullRedrawDue_ = false;
    if (!out_.empty()) Write(out_);
}

// Draws what the window should show now: the notice while it is too small,
// else the last frame in full.
void TerminalBackend::Show(Redraw redraw) {
    out_.clear();
    if (WindowTooSmall()) {
        renderer_.RenderSizeNotice(columns_, rows_, sizeNotice_, out_);
        noticeShown_ = true;
        fullRedrawDue_ = true;
    } else {
        renderer_.Render(shown_, redraw, out_);
        noticeShown_ = false;
        fullRedrawDue_ = false;
    }
    Write(out_);
}

// What the signal handlers have said. A window change redraws in the new
// size. A stop gives the terminal back and stops; on continuing, the terminal
// is taken again and redrawn whole. A continue without a stop of the
// program's own follows a stop it could not see (SIGSTOP), after which the
// shell may have set the terminal its own way: it is taken again too.
void TerminalBackend::ActOnArrivedSignals() {
    const ArrivedSignals arrived = TakeArrivedSignals(channels_.wake);
    if (!arrived.windowChanged && arrived.stop == 0 && !arrived.continued) return;
    if (arrived.stop != 0 || arrived.continued) StopForShell(arrived.stop);
    ReadWindowSize();
    Show(Redraw::Full);
}

// Gives the terminal back exactly as on leaving, stops as `signal` does (0:
// already stopped and continued), and once continued in the foreground takes
// the terminal again. Continued in the background (the shell's bg), it stops
// again as a program that wants its terminal does, until brought to the front.
void TerminalBackend::StopForShell(int signal) {
    for (;;) {
        if (SessionInForeground()) SuspendSession();  // from the background the terminal is not ours to change
        if (signal != 0) StopProcess(signal);
        signal = SIGTTOU;
        if (!SessionInForeground()) continue;
        SuspendSession();  // what a stop that came in the background left taken
        {
            const SignalsHeld held;
            ResumeSession();
        }
        // The continue of this stop is known; another stop asked for meanwhile is not.
        const ArrivedSignals arrived = TakeArrivedSignals(channels_.wake);
        if (arrived.stop == 0) return;
        signal = arrived.stop;
    }
}

std::optional<InputEvent> TerminalBackend::NextEvent(std::optional<Nanoseconds> timeout) {
    const SteadyTime start = std::chrono::steady_clock::now();
    const std::optional<SteadyTime> deadline =
        timeout ? std::optional(start + std::chrono::ceil<SteadyTime::duration>(*timeout)) : std::nullopt;
    bool looked = false;  // a wait with no time left still reads what has arrived, once
    for (;;) {
        const SteadyTime now = std::chrono::steady_clock::now();
        decoder_.Tick(now);
        if (auto event = decoder_.NextEvent()) {
            // Behind the notice the student sees nothing: what is typed or
            // clicked there is dropped, except the break key.
            if (WindowTooSmall() && event->kind != InputEvent::Kind::Break) continue;
            return event;
        }
        if (deadline && now >= *deadline && looked) return std::nullopt;
        looked = true;

        PollOnce(deadline, now);
    }
}

// One wait for whichever comes first: input, a window change, `wakeAt`, or
// the end of an Esc's wait for its sequence; then the ticks due by now are
// delivered, before anything else, and what came is taken in.
void TerminalBackend::PollOnce(std::optional<SteadyTime> wakeAt, SteadyTime now) {
    std::array<pollfd, 2> watched = {{{channels_.input, POLLIN, 0}, {channels_.wake, POLLIN, 0}}};
    const nfds_t count = channels_.wake >= 0 ? 2 : 1;
    const int ready = ::poll(watched.data(), count, PollTimeout(Earlier(wakeAt, decoder_.Deadline()), now));
    ticks_.DeliverDue(std::chrono::steady_clock::now() - ticksStart_);
    if (ready < 0) {
        if (errno == EINTR) return;
        EndOnHangUp();
    }
    if (count == 2 && (watched[1].revents & POLLIN)) ActOnArrivedSignals();
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !ReadInput(std::chrono::steady_clock::now()))
        EndOnHangUp();
}

// Time passes without input being handed out; what arrives is read and kept,
// so that the break key can end the wait at once.
void TerminalBackend::Sleep(Nanoseconds span) {
    const SteadyTime end = std::chrono::steady_clock::now() + std::chrono::ceil<SteadyTime::duration>(span);
    for (;;) {
        const SteadyTime now = std::chrono::steady_clock::now();
        decoder_.Tick(now);
        if (decoder_.HasBreak() || now >= end) return;
        PollOnce(end, now);
    }
}

bool TerminalBackend::BreakPending() {
    const SteadyTime now = std::chrono::steady_clock::now();
    PollOnce(now, now);  // takes in what has arrived, without waiting
    return decoder_.HasBreak();
}

bool TerminalBackend::ReadInput(SteadyTime now) {
    std::array<char, ReadChunk> bytes{};
    const ssize_t n = ::read(channels_.input, bytes.data(), bytes.size());
    if (n > 0) {
        decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)), now);
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

Nanoseconds TerminalBackend::Now() {
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

TimeOfDay TerminalBackend::LocalTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec), static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

void TerminalBackend::Leave(int status, std::string_view report, std::string_view message) {
    LeaveSession();
    std::fflush(nullptr);
    WriteFully(StandardOutput, report);
    WriteFully(StandardError, message);
    ::_exit(status);
}

// The terminal has gone away (its window closed): end as a hang-up would.
void TerminalBackend::EndOnHangUp() {
    LeaveSession();
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    ::_exit(128 + SIGHUP);  // only if SIGHUP was blocked
}

// Ending signals are held while a frame goes out, so that on a terminal that
// reads, no restore string lands in the middle of an escape sequence. A frame
// given up is drawn whole the next time.
void TerminalBackend::Write(std::string_view bytes) {
    const SignalsHeld held;
    if (!WriteFrame(channels_.output, bytes)) fullRedrawDue_ = true;
}

}  // namespace tui::terminal
