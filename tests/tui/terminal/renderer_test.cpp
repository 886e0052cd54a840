// The renderer: what it sends for a frame, checked by playing its bytes on
// a small emulated terminal and by counting them.
#include "tui/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "screen_emulator.h"
#include "tui/cp866.h"

namespace {

using terminal_test::ScreenEmulator;
using tui::Frame;
using tui::terminal::ChooseColourMode;
using tui::terminal::ColourMode;
using tui::terminal::Redraw;
using tui::terminal::Renderer;

constexpr std::array<ColourMode, 3> AllModes = {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16};

const char* Name(ColourMode mode) {
    switch (mode) {
        case ColourMode::TrueColour: return "true colour";
        case ColourMode::Palette256: return "256 colours";
        case ColourMode::Ansi16: return "16 colours";
        case ColourMode::Ansi16OwnPalette: return "16 colours of the terminal's own";
    }
    return "?";
}

// A frame with some text in several colours.
Frame SampleFrame() {
    Frame frame;
    static constexpr auto stored = tui::Cp866("Тест по информатике ╔═╗ ░▒▓█");
    const std::string_view text = stored;
    for (std::size_t i = 0; i < text.size(); ++i) {
        frame.cells[tui::CellIndex(static_cast<int>(i) + 3, 2)] = {static_cast<std::uint8_t>(text[i]),
                                                                    static_cast<std::uint8_t>(0x1E)};
    }
    frame.cells[tui::CellIndex(80, 25)] = {'#', 0x4F};
    return frame;
}

// Checks that the emulated terminal shows `frame` exactly, pointer included.
void ExpectShows(const ScreenEmulator& screen, const Frame& frame, const std::string& context) {
    for (int y = 1; y <= tui::ScreenHeight; ++y) {
        for (int x = 1; x <= tui::ScreenWidth; ++x) {
            const tui::Cell cell = frame.cells[tui::CellIndex(x, y)];
            const auto& shown = screen.At(x, y);
            const auto style = tui::terminal::StyleOf(frame, x, y);
            ASSERT_EQ(shown.glyph, tui::Cp866Glyphs[cell.ch]) << context << " at " << x << "," << y;
            ASSERT_EQ(shown.foreground, style.foreground) << context << " at " << x << "," << y;
            ASSERT_EQ(shown.background, style.background) << context << " at " << x << "," << y;
            ASSERT_EQ(shown.blinking, cell.Blinking()) << context << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(screen.CursorVisible(), frame.cursorVisible) << context;
    if (frame.cursorVisible) {
        EXPECT_EQ(screen.CursorX(), frame.cursorX) << context;
        EXPECT_EQ(screen.CursorY(), frame.cursorY) << context;
    }
}

std::size_t CountFinal(const ScreenEmulator& screen, char final) {
    std::size_t n = 0;
    for (const auto& sequence : screen.Sequences()) n += sequence.back() == final;
    return n;
}

TEST(Renderer, UnchangedFrameSendsNothing) {
    for (const ColourMode mode : AllModes) {
        Renderer renderer(mode);
        Frame frame = SampleFrame();
        frame.pointerVisible = true;
        frame.cursorVisible = true;
        std::string out;
        renderer.Render(frame, frame, Redraw::Full, out);
        out.clear();
        renderer.Render(frame, frame, Redraw::Changes, out);
        EXPECT_EQ(out, "") << Name(mode);
    }
}

TEST(Renderer, OneChangedCellSendsAFewBytes) {
    struct Case {
        const char* name;
        std::uint8_t attr;
        std::size_t limit;  // a cursor move, a colour code if needed, the glyph
    };
    const Case cases[] = {
        {"same colours", 0x07, 16},
        {"new colours", 0x5E, 48},
    };
    for (const ColourMode mode : AllModes) {
        for (const Case& c : cases) {
            Renderer renderer(mode);
            ScreenEmulator screen(mode);
            Frame before = SampleFrame();
            before.cells[tui::CellIndex(80, 25)].attr = 0x07;  // the last cell drawn leaves grey on black
            std::string out;
            renderer.Render(before, before, Redraw::Full, out);
            ASSERT_TRUE(screen.Feed(out));
            Frame after = before;
            after.cells[tui::CellIndex(41, 13)] = {static_cast<std::uint8_t>(tui::Cp866("Ж").view()[0]), c.attr};
            out.clear();
            renderer.Render(before, after, Redraw::Changes, out);
            EXPECT_LT(out.size(), c.limit) << Name(mode) << ", " << c.name << ": " << out;
            ASSERT_TRUE(screen.Feed(out));
            ExpectShows(screen, after, Name(mode));
        }
    }
}

TEST(Renderer, RunOfChangedCellsNeedsOneMoveAndOneColourCode) {
    Renderer renderer(ColourMode::TrueColour);
    ScreenEmulator screen(ColourMode::TrueColour);
    Frame before = SampleFrame();
    std::string out;
    renderer.Render(before, before, Redraw::Full, out);
    ASSERT_TRUE(screen.Feed(out));
    Frame after = before;
    for (int x = 10; x <= 14; ++x) after.cells[tui::CellIndex(x, 7)] = {'a', 0x2A};
    out.clear();
    renderer.Render(before, after, Redraw::Changes, out);
    ScreenEmulator changes(ColourMode::TrueColour);
    ASSERT_TRUE(changes.Feed(out));
    EXPECT_EQ(CountFinal(changes, 'H'), 1u) << out;
    EXPECT_EQ(CountFinal(changes, 'm'), 1u) << out;  // one colour code for the run
    ASSERT_TRUE(screen.Feed(out));
    ExpectShows(screen, after, "run");
}

TEST(Renderer, EveryByteShowsAsItsGlyphAndNothingAsAControl) {
    for (const ColourMode mode : AllModes) {
        Frame frame;
        for (int b = 0; b < 256; ++b)
            frame.cells[static_cast<std::size_t>(b)] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b)};
        Renderer renderer(mode);
        std::string out;
        renderer.Render(frame, frame, Redraw::Full, out);
        ScreenEmulator screen(mode);
        ASSERT_TRUE(screen.Feed(out)) << Name(mode);  // refuses controls and foreign escapes
        ExpectShows(screen, frame, Name(mode));
        // The same check from the raw bytes: each glyph's UTF-8 is there in order.
        std::size_t at = 0;
        for (int b = 0; b < 256; ++b) {
            const auto glyph = tui::terminal::GlyphUtf8[static_cast<std::size_t>(b)].view();
            at = out.find(glyph, at);
            ASSERT_NE(at, std::string::npos) << "byte " << b;
            at += glyph.size();
        }
    }
}

TEST(Renderer, PointerStaysVisibleOverACellOfOneColour) {
    // A blue panel is full blocks in blue on blue: swapping would show nothing.
    Renderer renderer(ColourMode::TrueColour);
    ScreenEmulator screen(ColourMode::TrueColour);
    Frame frame;
    frame.cells[tui::CellIndex(10, 4)] = {0xDB, 0x11};
    frame.pointerVisible = true;
    frame.pointerX = 10;
    frame.pointerY = 4;
    std::string out;
    renderer.Render(frame, frame, Redraw::Full, out);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_EQ(screen.At(10, 4).foreground, 6);
    EXPECT_EQ(screen.At(10, 4).background, 6);
}

TEST(Renderer, PointerCellInSwappedColours) {
    Renderer renderer(ColourMode::TrueColour);
    ScreenEmulator screen(ColourMode::TrueColour);
    Frame frame;
    frame.cells[tui::CellIndex(20, 5)] = {'X', 0x1E};  // yellow on blue
    frame.pointerVisible = true;
    frame.pointerX = 20;
    frame.pointerY = 5;
    std::string out;
    renderer.Render(frame, frame, Redraw::Full, out);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_EQ(screen.At(20, 5).foreground, 1);
    EXPECT_EQ(screen.At(20, 5).background, 14);
    EXPECT_EQ(screen.At(20, 5).glyph, U'X');
    // Moving the pointer redraws the cell it left and the one it reached.
    Frame moved = frame;
    moved.pointerX = 21;
    out.clear();
    renderer.Render(frame, moved, Redraw::Changes, out);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_EQ(screen.At(20, 5).foreground, 14);
    EXPECT_EQ(screen.At(20, 5).background, 1);
    EXPECT_EQ(screen.At(21, 5).foreground, 0);
    EXPECT_EQ(screen.At(21, 5).background, 7);
}

TEST(Renderer, TextCursorShownOnlyWhenVisible) {
    Renderer renderer(ColourMode::Ansi16);
    ScreenEmulator screen(ColourMode::Ansi16);
    Frame frame;
    std::string out;
    renderer.Render(frame, frame, Redraw::Full, out);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_FALSE(screen.CursorVisible());

    Frame reading = frame;
    reading.cursorVisible = true;
    reading.cursorX = 30;
    reading.cursorY = 12;
    reading.cells[tui::CellIndex(29, 12)].ch = 'k';
    out.clear();
    renderer.Render(frame, reading, Redraw::Changes, out);
    ASSERT_TRUE(screen.Feed(out));
    ExpectShows(screen, reading, "cursor on");

    out.clear();
    renderer.Render(reading, frame, Redraw::Changes, out);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_FALSE(screen.CursorVisible());
}

TEST(Renderer, BlinkingAsSgr5) {
    Renderer renderer(ColourMode::Palette256);
    ScreenEmulator screen(ColourMode::Palette256);
    Frame frame;
    frame.cells[tui::CellIndex(1, 1)] = {'B', 0x8C};
    frame.cells[tui::CellIndex(2, 1)] = {'n', 0x0C};
    std::string out;
    renderer.Render(frame, frame, Redraw::Full, out);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_TRUE(screen.At(1, 1).blinking);
    EXPECT_FALSE(screen.At(2, 1).blinking);
    EXPECT_NE(out.find(";5m"), std::string::npos) << out;
}

// Random frames one after another, each sent as changes: the terminal must
// always show exactly the latest one.
TEST(Renderer, ChangesAlwaysLeaveTheLatestFrameShown) {
    for (const ColourMode mode : AllModes) {
        std::mt19937 random(866);
        Renderer renderer(mode);
        ScreenEmulator screen(mode);
        Frame shown;
        std::string out;
        renderer.Render(shown, shown, Redraw::Full, out);
        ASSERT_TRUE(screen.Feed(out));
        for (int round = 0; round < 200; ++round) {
            Frame next = shown;
            const int changes = static_cast<int>(random() % 60);
            for (int i = 0; i < changes; ++i) {
                auto& cell = next.cells[random() % next.cells.size()];
                cell.ch = static_cast<std::uint8_t>(random());
                if (random() % 2) cell.attr = static_cast<std::uint8_t>(random());
            }
            next.pointerVisible = random() % 3 != 0;
            next.pointerX = static_cast<int>(random() % 80) + 1;
            next.pointerY = static_cast<int>(random() % 25) + 1;
            next.cursorVisible = random() % 2;
            next.cursorX = static_cast<int>(random() % 80) + 1;
            next.cursorY = static_cast<int>(random() % 25) + 1;
            out.clear();
            renderer.Render(shown, next, Redraw::Changes, out);
            ASSERT_TRUE(screen.Feed(out)) << Name(mode) << " round " << round;
            ExpectShows(screen, next, std::string(Name(mode)) + " round " + std::to_string(round));
            shown = next;
        }
    }
}

TEST(Renderer, ColourCodesOfEachMode) {
    struct Case {
        ColourMode mode;
        std::uint8_t attr;
        std::string_view sgr;
    };
    const Case cases[] = {
        {ColourMode::TrueColour, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        {ColourMode::TrueColour, 0x7F, "\x1b[0;38;2;255;255;255;48;2;170;170;170m"},
        {ColourMode::Palette256, 0x06, "\x1b[0;38;5;130;48;5;16m"},
        {ColourMode::Palette256, 0x78, "\x1b[0;38;5;240;48;5;248m"},
        {ColourMode::Palette256, 0x4E, "\x1b[0;38;5;227;48;5;124m"},
        {ColourMode::Palette256, 0x1F, "\x1b[0;38;5;231;48;5;19m"},
        {ColourMode::Ansi16, 0x06, "\x1b[0;33;40m"},
        {ColourMode::Ansi16, 0x1E, "\x1b[0;93;44m"},
        {ColourMode::Ansi16, 0x49, "\x1b[0;94;41m"},
        {ColourMode::Ansi16, 0xB4, "\x1b[0;31;46;5m"},
        {ColourMode::Ansi16, 0x7F, "\x1b[0;97;47m"},
        // In a palette not known, light grey under white is bright black;
        // light grey text stays light grey.
        {ColourMode::Ansi16OwnPalette, 0x7F, "\x1b[0;97;100m"},
        {ColourMode::Ansi16OwnPalette, 0x70, "\x1b[0;30;100m"},
        {ColourMode::Ansi16OwnPalette, 0x17, "\x1b[0;37;44m"},
        {ColourMode::Ansi16OwnPalette, 0x3F, "\x1b[0;97;46m"},
    };
    for (const Case& c : cases) {
        Frame frame;
        frame.cells[0] = {'x', c.attr};
        Renderer renderer(c.mode);
        std::string out;
        renderer.Render(frame, frame, Redraw::Full, out);
        EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << Name(c.mode) << " " << int(c.attr) << ": " << out;
    }
}

TEST(Renderer, ColourModeFromTheEnvironment) {
    struct Case {
        const char* colorterm;
        const char* term;
        ColourMode mode;
    };
    const Case cases[] = {
        {"truecolor", "xterm-256color", ColourMode::TrueColour},
        {"24bit", "xterm", ColourMode::TrueColour},
        {nullptr, "xterm-256color", ColourMode::Palette256},
        {"", "screen-256color", ColourMode::Palette256},
        {"yes", "tmux-256color", ColourMode::Palette256},
        {nullptr, "xterm", ColourMode::Ansi16},
        {nullptr, "linux", ColourMode::Ansi16},
        {nullptr, nullptr, ColourMode::Ansi16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseColourMode(c.colorterm, c.term), c.mode)
            << (c.colorterm ? c.colorterm : "(none)") << " " << (c.term ? c.term : "(none)");
}

TEST(Renderer, SizeNoticeInTheMiddleOfTheWindow) {
    Renderer renderer(ColourMode::TrueColour);
    std::string out;
    renderer.RenderSizeNotice(60, 20, out);
    ScreenEmulator screen(ColourMode::TrueColour);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_FALSE(screen.CursorVisible());
    std::u32string row;
    for (int x = 14; x < 14 + 33; ++x) row += screen.At(x, 10).glyph;
    EXPECT_EQ(row, U"Увеличьте окно терминала до 80×25");
    EXPECT_EQ(screen.At(13, 10).glyph, U' ');
}

}  // namespace
