// The colour setup of a terminal: which palette change each terminal gets,
// the exact bytes of the changes, and that the colours chosen for a palette
// the program cannot set keep the program's texts readable.
#include "tui/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tui/colours.h"

namespace {

using tui::terminal::ChooseColours;
using tui::terminal::ColourMode;
using tui::terminal::Rgb;
using tui::terminal::TerminalEnvironment;
namespace esc = tui::terminal::esc;

// The exact bytes of each kind's palette change are in terminal_kind_test.cpp;
// here the mode and whether the palette is changed at all.
TEST(Colours, PaletteChangeForEachTerminal) {
    struct Case {
        const char* name;
        TerminalEnvironment environment;
        ColourMode mode;
        std::string_view reset;  // empty: the palette is left alone
    };
    const std::string_view eachEntry = tui::terminal::Osc104EachEntry.View();
    const Case cases[] = {
        {"xterm", {.term = "xterm", .xtermVersion = "XTerm(390)"}, ColourMode::Ansi16, eachEntry},
        {"xterm told TERM=xterm-color", {.term = "xterm-color", .xtermVersion = "XTerm(390)"}, ColourMode::Ansi16, eachEntry},
        {"st", {.term = "st"}, ColourMode::Ansi16, eachEntry},
        {"the Linux console", {.term = "linux", .linuxConsole = true}, ColourMode::Ansi16, esc::LinuxResetPalette},
        // Terminals that take no palette or cannot give it back.
        {"mlterm", {.term = "mlterm"}, ColourMode::Ansi16OwnPalette, ""},
        {"rxvt-unicode", {.term = "rxvt-unicode"}, ColourMode::Ansi16OwnPalette, ""},
        {"Konsole", {.term = "konsole"}, ColourMode::Ansi16OwnPalette, ""},
        // An xterm told TERM=linux takes no console palette codes: its own palette.
        {"TERM=linux not on a console", {.term = "linux"}, ColourMode::Ansi16OwnPalette, ""},
        {"TERM=xterm alone", {.term = "xterm"}, ColourMode::Ansi16OwnPalette, ""},
        {"screen", {.term = "screen"}, ColourMode::Ansi16OwnPalette, ""},
        {"vt100", {.term = "vt100"}, ColourMode::Ansi16OwnPalette, ""},
        {"no TERM", {}, ColourMode::Ansi16OwnPalette, ""},
        // With more than 16 colours the palette's first entries are not used.
        {"xterm in 256 colours", {.term = "xterm-256color", .xtermVersion = "XTerm(390)"}, ColourMode::Palette256, ""},
        {"xterm in true colour", {.term = "xterm", .colorterm = "truecolor", .xtermVersion = "XTerm(390)"},
         ColourMode::TrueColour, ""},
        {"the console in true colour", {.term = "linux", .colorterm = "truecolor", .linuxConsole = true},
         ColourMode::TrueColour, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto setup = ChooseColours(c.environment);
        EXPECT_EQ(setup.mode, c.mode);
        EXPECT_EQ(setup.palette.reset, c.reset);
        EXPECT_EQ(setup.palette.set.empty(), c.reset.empty());
    }
}

// Entry by entry in ANSI order (black, red, green, yellow, ...), each set to
// the VGA colour the renderer asks for by that entry.
TEST(Colours, OscPaletteSetsEveryEntryToItsVgaColour) {
    std::string expected;
    const std::array<std::string, 16> rgb = {"00/00/00", "aa/00/00", "00/aa/00", "aa/55/00", "00/00/aa", "aa/00/aa",
                                             "00/aa/aa", "aa/aa/aa", "55/55/55", "ff/55/55", "55/ff/55", "ff/ff/55",
                                             "55/55/ff", "ff/55/ff", "55/ff/ff", "ff/ff/ff"};
    for (std::size_t entry = 0; entry < rgb.size(); ++entry)
        expected += "\x1b]4;" + std::to_string(entry) + ";rgb:" + rgb[entry] + "\x07";
    EXPECT_EQ(tui::terminal::Osc4VgaPalette.View(), expected);
    std::string reset;
    for (std::size_t entry = 0; entry < rgb.size(); ++entry) reset += "\x1b]104;" + std::to_string(entry) + "\x07";
    EXPECT_EQ(tui::terminal::Osc104EachEntry.View(), reset);
}

TEST(Colours, LinuxConsolePaletteSetsEveryEntryToItsVgaColour) {
    EXPECT_EQ(tui::terminal::LinuxConsoleVgaPalette.View(),
              "\x1b]P0000000\x1b]P1aa0000\x1b]P200aa00\x1b]P3aa5500\x1b]P40000aa\x1b]P5aa00aa\x1b]P600aaaa"
              "\x1b]P7aaaaaa\x1b]P8555555\x1b]P9ff5555\x1b]Pa55ff55\x1b]Pbffff55\x1b]Pc5555ff\x1b]Pdff55ff"
              "\x1b]Pe55ffff\x1b]Pfffffff");
    EXPECT_EQ(esc::LinuxResetPalette, "\x1b]R");
}

// WCAG contrast ratio of two colours.
double Luminance(Rgb c) {
    const auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}
double Contrast(Rgb a, Rgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ANSI entry an SGR colour number asks for.
int Entry(int sgr) {
    if (sgr >= 100) return sgr - 100 + 8;
    if (sgr >= 90) return sgr - 90 + 8;
    return sgr % 10;
}

// Where the palette cannot be set, the texts on a light grey background (the
// class field, the surname being typed, the confirmation dialog) must read in
// the default palettes of xterm and of VTE, where light grey sits next to white.
TEST(Colours, TextOnLightGreyReadsInTheTerminalsOwnPalette) {
    using Palette = std::array<Rgb, 16>;
    const Palette xterm = {{{0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
                            {0x00, 0x00, 0xee}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5},
                            {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
                            {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff}}};
    const Palette vte = {{{0x00, 0x00, 0x00}, {0xcc, 0x00, 0x00}, {0x4e, 0x9a, 0x06}, {0xc4, 0xa0, 0x00},
                          {0x34, 0x65, 0xa4}, {0x75, 0x50, 0x7b}, {0x06, 0x98, 0x9a}, {0xd3, 0xd7, 0xcf},
                          {0x55, 0x57, 0x53}, {0xef, 0x29, 0x29}, {0x8a, 0xe2, 0x34}, {0xfc, 0xe9, 0x4f},
                          {0x72, 0x9f, 0xcf}, {0xad, 0x7f, 0xa8}, {0x34, 0xe2, 0xe2}, {0xee, 0xee, 0xec}}};
    for (const Palette* palette : {&xterm, &vte}) {
        const auto shown = [&](ColourMode mode, int colour, bool background) {
            return (*palette)[static_cast<std::size_t>(Entry(tui::terminal::Ansi16Number(mode, colour, background)))];
        };
        const char* name = palette == &xterm ? "xterm" : "VTE";
        EXPECT_GE(Contrast(shown(ColourMode::Ansi16OwnPalette, tui::White, false),
                           shown(ColourMode::Ansi16OwnPalette, tui::LightGrey, true)),
                  3.0)
            << name;
        // The VGA order alone, as in a palette set to the VGA colours, would not do.
        EXPECT_LT(Contrast(shown(ColourMode::Ansi16, tui::White, false), shown(ColourMode::Ansi16, tui::LightGrey, true)),
                  1.5)
            << name;
    }
}

}  // namespace
