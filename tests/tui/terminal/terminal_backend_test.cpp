// The back end and the terminal session over a pseudo-terminal: the test
// holds the terminal's far side, as a terminal emulator would.
#include "tui/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "tests/support/rendered_terminal.h"
#include "tui/console.h"
#include "base/cp866.h"
#include "tui/terminal/escape_codes.h"
#include "tui/terminal/signals.h"
#include "tui/terminal/session_readback.h"
#include "tui/terminal/terminal_session.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::ScreenEmulator;
using tui::InputEvent;
using tui::terminal::ColourMode;
using tui::terminal::TerminalBackend;

void SetWindowSize(int fd, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(fd, TIOCSWINSZ, &size), 0);
}

// A frame with `text` on row 3 from column 1, white on blue.
tui::Frame TextFrame(std::string_view text) {
    tui::Frame frame;
    for (std::size_t i = 0; i < text.size(); ++i)
        frame.cells[tui::CellIndex(static_cast<int>(i) + 1, 3)] = {static_cast<std::uint8_t>(text[i]), 0x1F};
    return frame;
}

class PseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        SetWindowSize(master_, 80, 25);
        ASSERT_EQ(::pipe(wake_), 0);
        ::fcntl(wake_[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        for (const int fd : {master_, slave_, wake_[0], wake_[1]}) ::close(fd);
    }

    // Puts the terminal in raw mode the way a session would, without one.
    void MakeRaw() {
        termios mode{};
        ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
        ::cfmakeraw(&mode);
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &mode), 0);
    }

    // Everything the program has written so far.
    std::string Screen() {
        std::string bytes;
        std::array<char, 4096> chunk{};
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, 50) > 0) {
            const ssize_t n = ::read(master_, chunk.data(), chunk.size());
            if (n <= 0) break;
            bytes.append(chunk.data(), static_cast<std::size_t>(n));
        }
        return bytes;
    }

    void Type(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // A back end on the terminal, its wakes read from `wakeRead`, waits with
    // no timeout; the window grows and `wake` tells it so. The wait must
    // redraw the frame it shows and go on to take the key typed after.
    void ExpectAWaitRedrawnOnAWindowChange(int wakeRead, const std::function<void()>& wake) {
        MakeRaw();
        TerminalBackend backend({slave_, slave_, wakeRead}, ColourMode::Palette256);
        backend.Present(TextFrame("wait"));
        Screen();
        std::optional<InputEvent> got;
        std::thread waiting([&] { got = backend.NextEvent(std::nullopt); });
        SetWindowSize(master_, 90, 30);
        wake();
        std::string redrawn;
        for (int i = 0; i < 100 && redrawn.find("wait") == std::string::npos; ++i) redrawn += Screen();
        EXPECT_NE(redrawn.find("wait"), std::string::npos) << "no redraw while waiting";
        Type("k");
        waiting.join();
        EXPECT_EQ(got, (InputEvent{InputEvent::Kind::Char, 'k'}));
    }

    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
};

TEST_F(PseudoTerminal, PresentDrawsTheFrameAndNothingWhenUnchanged) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    const tui::Frame frame = TextFrame(tui::Cp866("Раздел 1"));
    backend.Present(frame);
    ScreenEmulator screen(ColourMode::TrueColour, terminal_test::AddTestFailure);
    ASSERT_TRUE(screen.Feed(Screen()));
    EXPECT_EQ(screen.At(1, 3).glyph, U'Р');
    EXPECT_EQ(screen.At(8, 3).glyph, U'1');
    EXPECT_EQ(screen.At(8, 3).background, 1);
    backend.Present(frame);
    EXPECT_EQ(Screen(), "");
}

TEST_F(PseudoTerminal, KeysAndMouseReportsArriveAsEvents) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    Type("\x1b[Aя\x1b[<0;3;2M\x1b[<0;3;2m");
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Scan, 0x48}));
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Char, 0xEF}));
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Mouse, 0, 16, 8, tui::LeftButton}));
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Mouse, 0, 16, 8, 0, tui::LeftButton}));
}

TEST_F(PseudoTerminal, AWaitWithNoTimeLeftStillTakesWhatHasArrived) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    Type("k");
    std::this_thread::sleep_for(20ms);  // the byte is in the terminal, not yet read
    EXPECT_EQ(backend.NextEvent(0ns), (InputEvent{InputEvent::Kind::Char, 'k'}));
    EXPECT_EQ(backend.NextEvent(0ns), std::nullopt);
}

TEST_F(PseudoTerminal, SleepKeepsInputAndEndsEarlyOnTheBreakKey) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    Type("a");
    backend.Sleep(30ms);
    EXPECT_FALSE(backend.BreakPending());
    Type("\x03");
    const auto start = std::chrono::steady_clock::now();
    backend.Sleep(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(backend.BreakPending());
    // What came before the break is still there, in order.
    EXPECT_EQ(backend.NextEvent(0ns), (InputEvent{InputEvent::Kind::Char, 'a'}));
    EXPECT_EQ(backend.NextEvent(0ns), (InputEvent{InputEvent::Kind::Break}));
}

TEST_F(PseudoTerminal, WaitEndsEmptyAtTheCallersTimeout) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(backend.NextEvent(30ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);  // not a moment early
}

TEST_F(PseudoTerminal, LoneEscArrivesWithoutMoreInput) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    Type("\x1b");
    const auto start = std::chrono::steady_clock::now();
    // The wait wakes at the end of the Esc's own timeout, long before the
    // caller's, and gives the key.
    EXPECT_EQ(backend.NextEvent(10s), (InputEvent{InputEvent::Kind::Char, 27}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(PseudoTerminal, SmallWindowShowsTheNoticeUntilItGrows) {
    MakeRaw();
    SetWindowSize(master_, 60, 20);
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::TrueColour);
    constexpr std::string_view Notice = "Увеличьте окно терминала: нужно не меньше 80×25";
    backend.SetSizeNotice(Notice);
    const tui::Frame frame = TextFrame(tui::Cp866("Вопрос"));
    backend.Present(frame);
    const std::string notice = Screen();
    EXPECT_NE(notice.find(Notice), std::string::npos);
    EXPECT_EQ(notice.find("Вопрос"), std::string::npos);

    // Keys and clicks behind the notice go nowhere; the break key still works.
    Type("a\x1b[<0;3;2M\x1b[<0;3;2m\x03");
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Break}));

    SetWindowSize(master_, 100, 30);
    ASSERT_EQ(::write(wake_[1], "w", 1), 1);  // what the SIGWINCH handler does
    EXPECT_EQ(backend.NextEvent(20ms), std::nullopt);
    // The new size is read: the frame is drawn in place of the notice.
    ScreenEmulator screen(ColourMode::TrueColour, terminal_test::AddTestFailure);
    ASSERT_TRUE(screen.Feed(Screen()));
    EXPECT_EQ(screen.At(1, 3).glyph, U'В');
    EXPECT_EQ(screen.At(6, 3).glyph, U'с');

    // In the larger window the pointer stops at the screen's edge, and a
    // click out there clicks nothing.
    Type("\x1b[<0;95;28M");
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Mouse, 0, 79 * 8, 24 * 8, 0}));
    Type("\x1b[<0;80;25M");
    EXPECT_EQ(backend.NextEvent(1s), (InputEvent{InputEvent::Kind::Mouse, 0, 79 * 8, 24 * 8, tui::LeftButton}));
}

// A surname and a class typed in one burst (a paste, tmux, a lab's
// automation) reach their fields whole; what follows them in the burst is
// cut to a keyboard buffer's worth once the program reads otherwise, so a
// flood costs the buttons no more than before.
TEST_F(PseudoTerminal, ABurstTypedIntoTheFieldsReachesThemWhole) {
    MakeRaw();
    TerminalBackend backend({slave_, slave_, wake_[0]}, ColourMode::Palette256);
    tui::UseBackend(backend);
    tui::ResetConsole();
    Type("Константинопольская-Орлов\r10б\r" + std::string(100, '\r'));
    EXPECT_EQ(tui::ReadLine().View(), tui::Cp866("Константинопольская-Орлов").view());
    EXPECT_EQ(tui::ReadLine().View(), tui::Cp866("10б").view());
    std::size_t left = 0;
    while (tui::KeyWaiting()) left += tui::ReadKey() == '\r';
    EXPECT_EQ(left, tui::KeyBufferKeys);
    Screen();
}

// A wait with no timeout sleeps until something comes: a window change
// wakes it to redraw, and it goes on waiting for the key.
TEST_F(PseudoTerminal, AWaitWithoutTimeoutWakesForAWindowChangeAndGoesOn) {
    ExpectAWaitRedrawnOnAWindowChange(wake_[0], [&] {
        ASSERT_EQ(::write(wake_[1], "w", 1), 1);  // what the SIGWINCH handler does
    });
}

// The same through the real handler: SIGWINCH, taken while the back end
// waits, wakes the wait by the pipe the handlers write into. (Under
// ThreadSanitizer the handler is checked too: a call it must not make
// there fails the test.)
TEST_F(PseudoTerminal, AWindowChangeSignalWakesTheWaitThroughItsHandler) {
    const int wake = tui::terminal::InstallSignalHandlers({});
    ASSERT_GE(wake, 0);
    ExpectAWaitRedrawnOnAWindowChange(wake, [] { ASSERT_EQ(::kill(::getpid(), SIGWINCH), 0); });
    ::close(wake);
}

// The window closed under the program: the wait must not spin on a dead
// terminal but end the program as a hang-up does.
TEST(TerminalGone, WaitEndsTheProgramAsAHangUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int master = -1;
            int slave = -1;
            if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::_Exit(3);
            TerminalBackend backend({slave, slave, -1}, ColourMode::Ansi16);
            ::close(master);
            backend.NextEvent(std::nullopt);
            std::_Exit(4);  // not reached
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(PseudoTerminal, SessionSwitchesModesAndUndoesThemInReverse) {
    termios before{};
    ASSERT_EQ(::tcgetattr(slave_, &before), 0);
    tui::terminal::EnterSession(slave_);
    ASSERT_TRUE(tui::terminal::SessionActive());
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    namespace esc = tui::terminal::esc;
    const std::string entered = Screen();
    EXPECT_EQ(entered, std::string(esc::EnterAlternateScreen) + std::string(esc::MouseButtonsOn) +
                           std::string(esc::MouseMotionOn) + std::string(esc::MouseSgrOn) + std::string(esc::HideCursor));
    const std::string restore = std::string(esc::ShowCursor) + std::string(esc::MouseSgrOff) +
                                std::string(esc::MouseMotionOff) + std::string(esc::MouseButtonsOff) +
                                std::string(esc::ResetAttributes) + std::string(esc::LeaveAlternateScreen);
    EXPECT_EQ(tui::terminal::PreparedRestoreString(), restore);

    tui::terminal::LeaveSession();
    EXPECT_FALSE(tui::terminal::SessionActive());
    EXPECT_EQ(Screen(), restore);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    tui::terminal::LeaveSession();  // a second way out does nothing
    EXPECT_EQ(Screen(), "");
}

// A palette change is one more mode: set on entering, reset on leaving, and
// in the string a signal handler writes.
TEST_F(PseudoTerminal, SessionSetsThePaletteAndResetsItOnTheWayOut) {
    namespace esc = tui::terminal::esc;
    const tui::terminal::PaletteChange palette = {tui::terminal::Osc4VgaPalette.View(),
                                                  tui::terminal::Osc104EachEntry.View()};
    tui::terminal::EnterSession(slave_, palette);
    const std::string entered = Screen();
    EXPECT_EQ(entered, std::string(esc::EnterAlternateScreen) + std::string(palette.set) + std::string(esc::MouseButtonsOn) +
                           std::string(esc::MouseMotionOn) + std::string(esc::MouseSgrOn) + std::string(esc::HideCursor));
    const std::string restore = std::string(esc::ShowCursor) + std::string(esc::MouseSgrOff) +
                                std::string(esc::MouseMotionOff) + std::string(esc::MouseButtonsOff) +
                                std::string(palette.reset) + std::string(esc::ResetAttributes) +
                                std::string(esc::LeaveAlternateScreen);
    EXPECT_EQ(tui::terminal::PreparedRestoreString(), restore);
    tui::terminal::RestoreSessionFromSignal();
    EXPECT_EQ(Screen(), restore);
}

TEST_F(PseudoTerminal, SessionOnAPipeSkipsRawMode) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    tui::terminal::EnterSession(ends[1]);
    const std::string_view restore = tui::terminal::PreparedRestoreString();
    EXPECT_EQ(restore.substr(restore.size() - tui::terminal::esc::LeaveAlternateScreen.size()),
              tui::terminal::esc::LeaveAlternateScreen);
    tui::terminal::RestoreSessionFromSignal();
    EXPECT_FALSE(tui::terminal::SessionActive());
    ::close(ends[1]);
    std::string written;
    std::array<char, 512> chunk{};
    for (ssize_t n; (n = ::read(ends[0], chunk.data(), chunk.size())) > 0;) written.append(chunk.data(), std::size_t(n));
    ::close(ends[0]);
    EXPECT_EQ(written.substr(written.size() - restore.size()), restore);
}

}  // namespace
