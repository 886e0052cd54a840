// A window larger than the screen: the 80x25 screen is drawn at its top
// left, and the cells beyond it keep one colour for the whole run, the one
// the first frame was cleared in, whatever the frames drawn since have most
// of and however the screen comes to be redrawn whole (a stop and a
// continue, a window change). First the renderer alone on an emulated
// window, then the back end in a child on a pseudo-terminal of 100x30
// through its stops and window changes.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/child_process.h"
#include "tests/support/rendered_terminal.h"
#include "tests/support/wait_until.h"
#include "tui/backend.h"
#include "tui/colours.h"
#include "tui/terminal/signals.h"
#include "tui/terminal/terminal_backend.h"
#include "tui/terminal/terminal_session.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::RenderedTerminal;
using terminal_test::ScreenEmulator;
using tui::CellIndex;
using tui::Frame;
using tui::terminal::ColourMode;
using tui::terminal::Redraw;

constexpr std::array<ColourMode, 4> AllModes = {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16,
                                                ColourMode::Ansi16OwnPalette};

void Fill(Frame& frame, int x1, int y1, int x2, int y2, tui::Cell cell) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) frame.cells[CellIndex(x, y)] = cell;
}

// The start screen's colours: cyan round a blue panel of full blocks with a
// line of text on it. Most blanks are cyan.
Frame StartScreen() {
    Frame frame;
    frame.cells.fill({' ', 0x30});
    Fill(frame, 10, 6, 70, 16, {0xDB, 0x11});
    for (int x = 30; x <= 40; ++x) frame.cells[CellIndex(x, 10)] = {'s', 0x1F};
    return frame;
}

// A question screen's: blue for the most part, a cyan row at the top, a
// row ending in a red run, a light grey row at the bottom and the text
// cursor shown. Each row's last blanks are of another colour than the
// cells beyond the screen, save the top row's.
Frame QuestionScreen() {
    Frame frame;
    frame.cells.fill({' ', 0x1F});
    Fill(frame, 1, 1, 80, 1, {' ', 0x30});
    Fill(frame, 60, 10, 80, 10, {' ', 0x4F});
    Fill(frame, 1, 25, 80, 25, {' ', 0x70});
    for (int x = 5; x <= 20; ++x) frame.cells[CellIndex(x, 4)] = {'q', 0x1E};
    frame.cursorVisible = true;
    frame.cursorX = 21;
    frame.cursorY = 4;
    return frame;
}

TEST(LargerWindow, TheCellsBeyondTheScreenKeepTheFirstFramesColour) {
    for (const ColourMode mode : AllModes) {
        // A terminal that erases to its own background (GNU screen) leaves
        // them in its default colour throughout.
        for (const bool erasesInBackground : {true, false}) {
            SCOPED_TRACE(std::string(erasesInBackground ? "erases in the background, " : "erases to the default, ") +
                         "mode " + std::to_string(static_cast<int>(mode)));
            const int beyond =
                erasesInBackground ? terminal_test::ExpectedColour(mode, tui::Cyan) : terminal_test::DefaultColour;
            RenderedTerminal terminal(mode, erasesInBackground);
            struct Step {
                const char* name;
                int columns;
                int rows;
                Frame frame;
                Redraw redraw;
            };
            const Step steps[] = {
                {"the first frame", 100, 30, StartScreen(), Redraw::Full},
                {"a question over it", 100, 30, QuestionScreen(), Redraw::Changes},
                {"the question redrawn whole", 100, 30, QuestionScreen(), Redraw::Full},
                {"the start screen again", 100, 30, StartScreen(), Redraw::Changes},
                {"a question in a grown window", 110, 32, QuestionScreen(), Redraw::Full},
                // Nothing beyond the screen: cleared in the frame's commonest colour.
                {"a window of the screen's size", 80, 25, QuestionScreen(), Redraw::Full},
                {"a larger window again", 100, 30, QuestionScreen(), Redraw::Full},
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.name);
                terminal.Resize(step.columns, step.rows);
                terminal.Show(step.frame, step.redraw);
                EXPECT_TRUE(terminal.screen.Shows(step.frame));
                EXPECT_EQ(terminal.screen.BeyondTheScreenNotIn(beyond), "");
            }
        }
    }
}

// --- the back end through its stops and window changes ---

// The child: takes its terminal as the program does and shows the start
// screen; n shows the question, q ends.
int RunScreens() {
    const int wake = tui::terminal::InstallSignalHandlers({});
    {
        const tui::terminal::SignalsHeld held;
        tui::terminal::EnterSession(STDOUT_FILENO);
    }
    tui::terminal::TerminalBackend backend({STDIN_FILENO, STDOUT_FILENO, wake}, ColourMode::Palette256);
    backend.Present(StartScreen());
    for (;;) {
        const auto event = backend.NextEvent(std::nullopt);
        if (!event || event->kind != tui::InputEvent::Kind::Char) continue;
        if (event->code == 'n') backend.Present(QuestionScreen());
        if (event->code == 'q') break;
    }
    tui::terminal::LeaveSession();
    return 0;
}

char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

class LargerWindowTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        child_ = test_support::StartChildOnTerminal(RunScreens, 100, 30);
        ASSERT_GT(child_.pid, 0);
        screen_.Resize(100, 30);
    }
    void TearDown() override {
        if (child_.pid > 0 && ::waitpid(child_.pid, nullptr, WNOHANG) == 0) {
            ::kill(child_.pid, SIGKILL);
            ::waitpid(child_.pid, nullptr, 0);
        }
        if (child_.master >= 0) ::close(child_.master);
    }

    // Reads what the child writes and plays it on the emulated terminal
    // until what came since the call ends with `last` (and holds a clear of
    // the whole window, where `whole`): a frame ends with the text cursor
    // hidden or shown, the way out with the normal screen. False when that
    // does not come within ten seconds.
    bool ReadFrame(std::string_view last, bool whole) {
        std::string got;
        const auto done = [&] { return got.ends_with(last) && (!whole || got.find("\x1b[2J") != std::string::npos); };
        const auto until = std::chrono::steady_clock::now() + 10s;
        std::array<char, 4096> chunk{};
        while (!done() && std::chrono::steady_clock::now() < until) {
            pollfd ready{child_.master, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t n = ::read(child_.master, chunk.data(), chunk.size());
            if (n <= 0) break;
            const std::string_view bytes(chunk.data(), static_cast<std::size_t>(n));
            got += bytes;
            if (!screen_.Feed(bytes)) return false;
        }
        return done();
    }
    bool ReadWholeQuestion() { return ReadFrame(ShowCursor, true); }

    void Type(char key) { ASSERT_EQ(::write(child_.master, &key, 1), 1); }
    void ResizeWindow(int columns, int rows) {
        screen_.Resize(columns, rows);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ASSERT_EQ(::ioctl(child_.master, TIOCSWINSZ, &size), 0);  // the child hears of it by SIGWINCH
    }
    void ExpectShown(const Frame& frame) {
        EXPECT_TRUE(screen_.Shows(frame));
        EXPECT_EQ(screen_.BeyondTheScreenNotIn(tui::Cyan), "");
    }

    static constexpr std::string_view ShowCursor = "\x1b[?25h";
    static constexpr std::string_view HideCursor = "\x1b[?25l";
    test_support::ChildOnTerminal child_;
    ScreenEmulator screen_{ColourMode::Palette256, terminal_test::AddTestFailure, terminal_test::PaletteRules{}};
};

TEST_F(LargerWindowTerminal, StopsAndWindowChangesKeepTheCellsBeyondTheScreenInTheFirstFramesColour) {
    ASSERT_TRUE(ReadFrame(HideCursor, true)) << "no start screen";
    ExpectShown(StartScreen());
    Type('n');
    ASSERT_TRUE(ReadFrame(ShowCursor, false)) << "no question";
    ExpectShown(QuestionScreen());

    {
        SCOPED_TRACE("a stop from the shell (kill -TSTP) and fg");
        // The child leads a session of its own, a process group the kernel
        // does not stop by SIGTSTP (it is orphaned): the back end gives the
        // terminal back, its stop goes by, and it takes the terminal again
        // as it would after fg.
        ASSERT_EQ(::kill(child_.pid, SIGTSTP), 0);
        ASSERT_TRUE(ReadWholeQuestion());
        ExpectShown(QuestionScreen());
    }
    {
        SCOPED_TRACE("SIGSTOP and SIGCONT");
        ASSERT_EQ(::kill(child_.pid, SIGSTOP), 0);
        ASSERT_TRUE(test_support::WaitUntil([&] { return ProcessState(child_.pid) == 'T' || ProcessState(child_.pid) == 't'; }));
        ASSERT_EQ(::kill(child_.pid, SIGCONT), 0);
        ASSERT_TRUE(ReadWholeQuestion());
        ExpectShown(QuestionScreen());
    }
    {
        SCOPED_TRACE("a grown window");
        ResizeWindow(110, 32);
        ASSERT_TRUE(ReadWholeQuestion());
        ExpectShown(QuestionScreen());
    }
    {
        SCOPED_TRACE("a window of the screen's size, and larger again");
        ResizeWindow(80, 25);
        ASSERT_TRUE(ReadWholeQuestion());
        EXPECT_TRUE(screen_.Shows(QuestionScreen()));
        ResizeWindow(100, 30);
        ASSERT_TRUE(ReadWholeQuestion());
        ExpectShown(QuestionScreen());
    }

    Type('q');
    ASSERT_TRUE(ReadFrame("\x1b[?1049l", false)) << "the terminal was not given back";
    const test_support::ChildEnd end = test_support::WaitForChild(child_.pid);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(screen_.NotGivenBack(), "");
}

}  // namespace
