// Ending signals on a terminal that stops reading, and on one that reads
// slowly. The program runs in a child over a pseudo-terminal whose far side
// the test holds: not reading it stalls the child's writes, as flow control
// or a stuck connection does. An ending signal must be handled within a
// second even then, giving the terminal back without hanging; a terminal
// that reads gets every frame whole before the restore string.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tui/terminal/escape_codes.h"
#include "tui/terminal/renderer.h"
#include "tui/terminal/signals.h"
#include "tui/terminal/terminal_backend.h"
#include "tui/terminal/terminal_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tui::terminal::ColourMode;
namespace esc = tui::terminal::esc;

// A frame in which every cell has colours of its own: a full redraw of it is
// many kilobytes, more than a pseudo-terminal holds.
tui::Frame BusyFrame(std::uint8_t shift) {
    tui::Frame frame;
    for (std::size_t i = 0; i < frame.cells.size(); ++i)
        frame.cells[i] = {static_cast<std::uint8_t>('A' + (i + shift) % 26), static_cast<std::uint8_t>((i * 7 + shift) & 0x7F)};
    return frame;
}

std::string Str(std::string_view s) { return std::string(s); }

std::string EnterString() {
    return Str(esc::EnterAlternateScreen) + Str(esc::MouseButtonsOn) + Str(esc::MouseMotionOn) + Str(esc::MouseSgrOn) +
           Str(esc::HideCursor);
}
std::string RestoreString() {
    return Str(esc::ShowCursor) + Str(esc::MouseSgrOff) + Str(esc::MouseMotionOff) + Str(esc::MouseButtonsOff) +
           Str(esc::ResetAttributes) + Str(esc::LeaveAlternateScreen);
}

// The child: takes the terminal as the program does and presents frames, the
// two busy frames in turn for ever when `endless`, else one and then waits.
[[noreturn]] void RunProgram(int terminal, bool endless) {
    const int wake = tui::terminal::InstallSignalHandlers({});
    {
        const tui::terminal::SignalsHeld held;
        tui::terminal::EnterSession(terminal);
    }
    tui::terminal::TerminalBackend backend({terminal, terminal, wake}, ColourMode::TrueColour);
    for (std::uint8_t shift = 0;; shift = static_cast<std::uint8_t>(shift + 1)) {
        backend.Present(BusyFrame(shift));
        if (!endless) break;
    }
    for (;;) ::pause();
}

struct ChildRun {
    std::string output;        // all the child wrote to the terminal
    Clock::duration toEnd{};   // from the signal to the child's end
    int status = 0;
};

// Runs the child, reads `chunk` bytes every `pace` (nothing while it runs
// when `chunk` is 0), sends SIGTERM after `signalAfter` once at least
// `signalPast` bytes have been read (so a child slow to start, as under a
// sanitizer, is signalled mid-frame and not before it), and collects.
ChildRun RunAndEnd(bool endless, std::size_t chunk, std::chrono::milliseconds pace, std::chrono::milliseconds signalAfter,
                   std::size_t signalPast = 0) {
    ChildRun run;
    const test_support::ChildOnTerminal started =
        test_support::StartChildOnTerminal([endless]() -> int { RunProgram(STDOUT_FILENO, endless); }, 80, 25);
    EXPECT_GT(started.pid, 0);
    const pid_t child = started.pid;
    const int master = started.master;
    const auto read = [&](std::size_t most) {
        std::array<char, 4096> bytes{};
        pollfd ready{master, POLLIN, 0};
        while (most > 0 && ::poll(&ready, 1, 0) > 0) {
            const ssize_t n = ::read(master, bytes.data(), std::min(most, bytes.size()));
            if (n <= 0) return;
            run.output.append(bytes.data(), static_cast<std::size_t>(n));
            most -= static_cast<std::size_t>(n);
        }
    };
    const auto start = Clock::now();
    std::optional<Clock::time_point> signalled;
    for (;;) {
        if (!signalled && Clock::now() - start >= signalAfter && run.output.size() >= signalPast) {
            ::kill(child, SIGTERM);
            signalled = Clock::now();
        }
        if (signalled && ::waitpid(child, &run.status, WNOHANG) == child) break;
        if (!signalled && Clock::now() - start > 10s) {  // never wrote its frame: end it, and fail below
            ::kill(child, SIGKILL);
            ::waitpid(child, &run.status, 0);
            signalled = Clock::now();
            break;
        }
        if (signalled && Clock::now() - *signalled > 5s) {  // hung: end it, and fail below
            ::kill(child, SIGKILL);
            ::waitpid(child, &run.status, 0);
            break;
        }
        read(chunk);
        std::this_thread::sleep_for(pace);
    }
    run.toEnd = Clock::now() - *signalled;
    read(1 << 30);
    ::close(master);
    return run;
}

TEST(StalledTerminal, EndingSignalIsHandledWithinASecond) {
    const ChildRun run = RunAndEnd(true, 0, 5ms, 500ms);
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
    EXPECT_LT(run.toEnd, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(run.toEnd).count() << " ms";
    // What was stuck on its way was dropped for the restore string, so the
    // terminal gets its modes back once it reads again.
    EXPECT_TRUE(run.output.ends_with(RestoreString())) << run.output.size() << " bytes";
}

// The terminal takes the frame slowly but all the time: the signal waits
// for the frame to be whole.
TEST(StalledTerminal, SlowTerminalGetsTheWholeFrameBeforeTheRestoreString) {
    const ChildRun run = RunAndEnd(false, 256, 10ms, 50ms, EnterString().size() + 1);
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
    std::string frame;
    tui::terminal::Renderer(ColourMode::TrueColour).Render(BusyFrame(0), tui::terminal::Redraw::Full, frame);
    ASSERT_GT(frame.size(), 16'000u);  // far more than the terminal holds, so the signal comes mid-frame
    EXPECT_EQ(run.output, EnterString() + frame + RestoreString());
}

}  // namespace
