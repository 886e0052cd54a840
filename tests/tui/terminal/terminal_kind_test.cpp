// Each kind of terminal: how it is recognised, the exact bytes its palette is
// changed and given back with, and, on an emulated terminal that treats the
// palette codes as that kind does, that the program's light grey panels read
// while it runs and that the terminal has its own palette again after every
// way out and while the program is stopped.
#include "tui/terminal/terminal_kind.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/rendered_terminal.h"
#include "tui/terminal/terminal_colours.h"
#include "tui/terminal/terminal_session.h"

namespace {

using terminal_test::Palette;
using terminal_test::PaletteRules;
using terminal_test::ScreenEmulator;
using tui::terminal::ColourMode;
using tui::terminal::Rgb;
using tui::terminal::TerminalEnvironment;
using tui::terminal::TerminalKind;
using EntryReset = PaletteRules::EntryReset;

// The terminals' own palettes, by ANSI entry.
constexpr Palette XtermPalette = {{{0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
                                   {0x00, 0x00, 0xee}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5},
                                   {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
                                   {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff}}};
constexpr Palette TangoPalette = {{{0x00, 0x00, 0x00}, {0xcc, 0x00, 0x00}, {0x4e, 0x9a, 0x06}, {0xc4, 0xa0, 0x00},
                                   {0x34, 0x65, 0xa4}, {0x75, 0x50, 0x7b}, {0x06, 0x98, 0x9a}, {0xd3, 0xd7, 0xcf},
                                   {0x55, 0x57, 0x53}, {0xef, 0x29, 0x29}, {0x8a, 0xe2, 0x34}, {0xfc, 0xe9, 0x4f},
                                   {0x72, 0x9f, 0xcf}, {0xad, 0x7f, 0xa8}, {0x34, 0xe2, 0xe2}, {0xee, 0xee, 0xec}}};
constexpr Palette BreezePalette = {{{0x23, 0x26, 0x27}, {0xed, 0x15, 0x15}, {0x11, 0xd1, 0x16}, {0xf6, 0x74, 0x00},
                                    {0x1d, 0x99, 0xf3}, {0x9b, 0x59, 0xb6}, {0x1a, 0xbc, 0x9c}, {0xfc, 0xfc, 0xfc},
                                    {0x7f, 0x8c, 0x8d}, {0xc0, 0x39, 0x2b}, {0x1c, 0xdc, 0x9a}, {0xfd, 0xbc, 0x4b},
                                    {0x3d, 0xae, 0xe9}, {0x8e, 0x44, 0xad}, {0x16, 0xa0, 0x85}, {0xff, 0xff, 0xff}}};
// mlterm's built-in colours are xterm's; Debian's /etc/mlterm/color sets
// hl_black=#505050, so that is entry 8 of a newly started one.
constexpr Palette DebianMltermPalette = [] {
    Palette palette = XtermPalette;
    palette[8] = {0x50, 0x50, 0x50};
    return palette;
}();
constexpr Palette RxvtPalette = {{{0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
                                  {0x00, 0x00, 0xcd}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xfa, 0xeb, 0xd7},
                                  {0x40, 0x40, 0x40}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
                                  {0x00, 0x00, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff}}};

// How each terminal takes the palette codes, as tried on the real ones.
constexpr PaletteRules XtermRules = {true, true, EntryReset::EachNamed, false, XtermPalette};
constexpr PaletteRules VteRules = {true, true, EntryReset::EachNamed, false, TangoPalette};
constexpr PaletteRules StRules = {true, false, EntryReset::FirstNamed, false, XtermPalette};
// mlterm's OSC 104 ; n gives entry n its built-in colour, not its colour file's.
constexpr PaletteRules MltermRules = {true, false, EntryReset::EachNamed, false, DebianMltermPalette, XtermPalette};
constexpr PaletteRules RxvtRules = {true, false, EntryReset::None, false, RxvtPalette};
constexpr PaletteRules KonsoleRules = {false, false, EntryReset::None, false, BreezePalette};
constexpr PaletteRules TmuxRules = {true, true, EntryReset::EachNamed, false, XtermPalette};
constexpr PaletteRules LinuxConsoleRules = {false, false, EntryReset::None, true, XtermPalette};

// What every terminal taking OSC 4 is sent: each entry in ANSI order set to
// the VGA colour the renderer asks for by that entry, and on the way out
// given back one by one.
const std::string OscSet =
    "\x1b]4;0;rgb:00/00/00\x07\x1b]4;1;rgb:aa/00/00\x07\x1b]4;2;rgb:00/aa/00\x07\x1b]4;3;rgb:aa/55/00\x07"
    "\x1b]4;4;rgb:00/00/aa\x07\x1b]4;5;rgb:aa/00/aa\x07\x1b]4;6;rgb:00/aa/aa\x07\x1b]4;7;rgb:aa/aa/aa\x07"
    "\x1b]4;8;rgb:55/55/55\x07\x1b]4;9;rgb:ff/55/55\x07\x1b]4;10;rgb:55/ff/55\x07\x1b]4;11;rgb:ff/ff/55\x07"
    "\x1b]4;12;rgb:55/55/ff\x07\x1b]4;13;rgb:ff/55/ff\x07\x1b]4;14;rgb:55/ff/ff\x07\x1b]4;15;rgb:ff/ff/ff\x07";
const std::string OscReset =
    "\x1b]104;0\x07\x1b]104;1\x07\x1b]104;2\x07\x1b]104;3\x07\x1b]104;4\x07\x1b]104;5\x07\x1b]104;6\x07\x1b]104;7\x07"
    "\x1b]104;8\x07\x1b]104;9\x07\x1b]104;10\x07\x1b]104;11\x07\x1b]104;12\x07\x1b]104;13\x07\x1b]104;14\x07"
    "\x1b]104;15\x07";
const std::string ConsoleSet =
    "\x1b]P0000000\x1b]P1aa0000\x1b]P200aa00\x1b]P3aa5500\x1b]P40000aa\x1b]P5aa00aa\x1b]P600aaaa\x1b]P7aaaaaa"
    "\x1b]P8555555\x1b]P9ff5555\x1b]Pa55ff55\x1b]Pbffff55\x1b]Pc5555ff\x1b]Pdff55ff\x1b]Pe55ffff\x1b]Pfffffff";
const std::string ConsoleReset = "\x1b]R";

struct KindCase {
    const char* name;
    TerminalEnvironment environment;  // in 16 colours, as TERM=xterm or the terminal's own TERM
    TerminalKind kind;
    PaletteRules rules;  // how the terminal really takes the codes
    std::string set;     // what the program sends to set the palette; empty: none
    std::string reset;
};

const KindCase KindCases[] = {
    {"xterm", {.term = "xterm", .xtermVersion = "XTerm(390)"}, TerminalKind::Xterm, XtermRules, OscSet, OscReset},
    {"xterm told TERM=linux", {.term = "linux", .xtermVersion = "XTerm(390)"}, TerminalKind::Xterm, XtermRules, OscSet,
     OscReset},
    {"GNOME Terminal", {.term = "xterm", .vteVersion = "7600"}, TerminalKind::Vte, VteRules, OscSet, OscReset},
    {"st", {.term = "st"}, TerminalKind::St, StRules, OscSet, OscReset},
    {"st in Debian", {.term = "stterm-256color"}, TerminalKind::St, StRules, "", ""},  // 256 colours: no palette
    {"st told TERM=xterm", {.term = "xterm"}, TerminalKind::Unknown, StRules, "", ""},
    // Its reset cannot give back the colours its colour file set: none.
    {"mlterm", {.term = "xterm", .mlterm = "3.9.3"}, TerminalKind::Mlterm, MltermRules, "", ""},
    {"mlterm by TERM", {.term = "mlterm"}, TerminalKind::Mlterm, MltermRules, "", ""},
    {"alacritty", {.term = "alacritty"}, TerminalKind::Alacritty, XtermRules, OscSet, OscReset},
    {"kitty", {.term = "xterm-kitty"}, TerminalKind::Kitty, XtermRules, OscSet, OscReset},
    {"rxvt-unicode", {.term = "rxvt-unicode"}, TerminalKind::Rxvt, RxvtRules, "", ""},
    {"rxvt-unicode told TERM=xterm", {.term = "xterm", .colorterm = "rxvt-xpm"}, TerminalKind::Rxvt, RxvtRules, "", ""},
    {"rxvt-unicode started from an xterm", {.term = "rxvt-unicode", .xtermVersion = "XTerm(390)"}, TerminalKind::Rxvt,
     RxvtRules, "", ""},
    {"Konsole", {.term = "xterm", .konsoleVersion = "230805"}, TerminalKind::Konsole, KonsoleRules, "", ""},
    {"Konsole started from an xterm", {.term = "xterm", .konsoleVersion = "230805", .xtermVersion = "XTerm(390)"},
     TerminalKind::Konsole, KonsoleRules, "", ""},
    {"Konsole through ssh", {.term = "xterm"}, TerminalKind::Unknown, KonsoleRules, "", ""},
    {"tmux", {.term = "screen", .tmux = "/tmp/tmux-0/default,1,0"}, TerminalKind::Tmux, TmuxRules, "", ""},
    {"tmux in an xterm", {.term = "tmux", .tmux = "/tmp/tmux-0/default,1,0", .xtermVersion = "XTerm(390)"},
     TerminalKind::Tmux, TmuxRules, "", ""},
    {"GNU screen", {.term = "screen", .screenSession = "1234.pts-0.host"}, TerminalKind::GnuScreen, TmuxRules, "", ""},
    {"the Linux console", {.term = "linux", .linuxConsole = true}, TerminalKind::LinuxConsole, LinuxConsoleRules,
     ConsoleSet, ConsoleReset},
    {"no TERM", {}, TerminalKind::Unknown, XtermRules, "", ""},
};

TEST(TerminalKinds, RecognisedWithThePaletteBytesTheyTake) {
    for (const KindCase& c : KindCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tui::terminal::RecogniseTerminal(c.environment), c.kind);
        const auto colours = tui::terminal::ChooseColours(c.environment);
        EXPECT_EQ(colours.palette.set, c.set);
        EXPECT_EQ(colours.palette.reset, c.reset);
        const bool sixteen = colours.mode == ColourMode::Ansi16 || colours.mode == ColourMode::Ansi16OwnPalette;
        if (sixteen) {
            EXPECT_EQ(colours.mode, c.set.empty() ? ColourMode::Ansi16OwnPalette : ColourMode::Ansi16);
        }
    }
}

// WCAG contrast ratio of two colours.
double Contrast(Rgb a, Rgb b) {
    const auto luminance = [](Rgb c) {
        const auto channel = [](std::uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The confirmation box as the screens draw it: a light grey panel of full
// blocks with a white frame and white text on light grey spaces.
tui::Frame ConfirmationBox() {
    tui::Frame frame;
    frame.cells.fill({' ', 0x10});
    for (int y = 7; y <= 13; ++y)
        for (int x = 27; x <= 52; ++x) frame.cells[tui::CellIndex(x, y)] = {0xDB, 0x77};
    for (int x = 27; x <= 52; ++x) frame.cells[tui::CellIndex(x, 7)] = {0xCD, 0x7F};
    for (int x = 30; x <= 40; ++x) frame.cells[tui::CellIndex(x, 9)] = {static_cast<std::uint8_t>(x == 35 ? ' ' : 'a'), 0x7F};
    return frame;
}

// Everything written into a pipe so far.
std::string Drain(int fd) {
    std::string bytes;
    std::array<char, 4096> chunk{};
    for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;) bytes.append(chunk.data(), std::size_t(n));
    return bytes;
}

struct WayOut {
    const char* name;
    std::function<void()> leave;
};

TEST(TerminalKinds, PanelsReadAndEveryWayOutGivesThePaletteBack) {
    const WayOut waysOut[] = {
        {"leaving", [] { tui::terminal::LeaveSession(); }},
        {"an ending signal", [] { tui::terminal::RestoreSessionFromSignal(); }},
        {"a stop", [] { tui::terminal::SuspendSession(); }},
    };
    for (const KindCase& c : KindCases) {
        for (const WayOut& way : waysOut) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
            const auto colours = tui::terminal::ChooseColours(c.environment);
            ScreenEmulator screen(colours.mode, terminal_test::AddTestFailure, c.rules);

            tui::terminal::EnterSession(ends[1], colours.palette);
            ASSERT_TRUE(screen.Feed(Drain(ends[0])));
            std::string frame;
            tui::terminal::Renderer(colours.mode, tui::terminal::ErasesInBackground(c.kind))
                .Render(ConfirmationBox(), tui::terminal::Redraw::Full, frame);
            ASSERT_TRUE(screen.Feed(frame));
            EXPECT_TRUE(screen.Shows(ConfirmationBox()));
            // One grey for the whole box, however its cells are drawn, and
            // white text that reads on it at least as well as on the PC's
            // own light grey.
            const auto fill = [&](int x, int y) {
                const auto& cell = screen.At(x, y);
                return cell.glyph == U'█' ? screen.ShownRgb(cell.foreground, false) : screen.ShownRgb(cell.background, true);
            };
            EXPECT_EQ(fill(28, 11), fill(35, 9));
            const auto& text = screen.At(30, 9);
            const double vga = Contrast(tui::terminal::VgaPalette[15], tui::terminal::VgaPalette[7]);
            EXPECT_GE(Contrast(screen.ShownRgb(text.foreground, false), screen.ShownRgb(text.background, true)), vga);
            EXPECT_GE(Contrast(screen.ShownRgb(screen.At(30, 7).foreground, false), fill(28, 11)), vga);

            way.leave();
            ASSERT_TRUE(screen.Feed(Drain(ends[0])));
            EXPECT_EQ(screen.NotGivenBack(), "");
            tui::terminal::ResumeSession();  // after a stop, taken again; else nothing
            tui::terminal::LeaveSession();
            ASSERT_TRUE(screen.Feed(Drain(ends[0])));
            EXPECT_EQ(screen.NotGivenBack(), "");
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
}

}  // namespace
