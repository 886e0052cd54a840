// The renderer: what it sends for a frame, checked by playing its bytes on
// a small emulated terminal and by counting them.
#include "tui/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/rendered_terminal.h"
#include "base/cp866.h"
#include "tui/terminal/terminal_kind.h"

namespace {

using terminal_test::RenderedTerminal;
using terminal_test::ScreenEmulator;
using tui::Frame;
using tui::terminal::ChooseColourMode;
using tui::terminal::ColourMode;
using tui::terminal::Redraw;
using tui::terminal::Renderer;

constexpr std::array<ColourMode, 4> AllModes = {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16,
                                                ColourMode::Ansi16OwnPalette};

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

// Checks that the emulated terminal shows `frame` to the eye exactly,
// pointer included: every glyph in its colours, blanks in their colour.
void ExpectShows(const ScreenEmulator& screen, const Frame& frame, const std::string& context) {
    SCOPED_TRACE(context);
    EXPECT_TRUE(screen.Shows(frame));
}

std::size_t CountFinal(const ScreenEmulator& screen, char final) {
    std::size_t n = 0;
    for (const auto& sequence : screen.Sequences()) n += sequence.back() == final;
    return n;
}

TEST(Renderer, UnchangedFrameSendsNothing) {
    for (const ColourMode mode : AllModes) {
        RenderedTerminal terminal(mode);
        Frame frame = SampleFrame();
        frame.pointerVisible = true;
        frame.cursorVisible = true;
        terminal.Show(frame, Redraw::Full);
        EXPECT_EQ(terminal.Show(frame), "") << Name(mode);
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
            RenderedTerminal terminal(mode);
            Frame before = SampleFrame();
            before.cells[tui::CellIndex(80, 25)].attr = 0x07;  // the last cell drawn leaves grey on black
            terminal.Show(before, Redraw::Full);
            Frame after = before;
            after.cells[tui::CellIndex(41, 13)] = {static_cast<std::uint8_t>(tui::Cp866("Ж").view()[0]), c.attr};
            const std::string out = terminal.Show(after);
            EXPECT_LT(out.size(), c.limit) << Name(mode) << ", " << c.name << ": " << out;
            ExpectShows(terminal.screen, after, Name(mode));
        }
    }
}

TEST(Renderer, RunOfChangedCellsNeedsOneMoveAndOneColourCode) {
    RenderedTerminal terminal(ColourMode::TrueColour);
    Frame before = SampleFrame();
    terminal.Show(before, Redraw::Full);
    Frame after = before;
    for (int x = 10; x <= 14; ++x) after.cells[tui::CellIndex(x, 7)] = {'a', 0x2A};
    const std::string out = terminal.Show(after);
    ScreenEmulator changes(ColourMode::TrueColour, terminal_test::AddTestFailure);
    ASSERT_TRUE(changes.Feed(out));
    const std::size_t moves = CountFinal(changes, 'H') + CountFinal(changes, 'd') + CountFinal(changes, 'G') +
                              CountFinal(changes, 'C') + CountFinal(changes, 'D');
    EXPECT_EQ(moves, 1u) << out;
    EXPECT_EQ(CountFinal(changes, 'm'), 1u) << out;  // one colour code for the run
    ExpectShows(terminal.screen, after, "run");
}

TEST(Renderer, EveryByteShowsAsItsGlyphAndNothingAsAControl) {
    for (const ColourMode mode : AllModes) {
        Frame frame;
        for (int b = 0; b < 256; ++b)
            frame.cells[static_cast<std::size_t>(b)] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b)};
        RenderedTerminal terminal(mode);
        const std::string out = terminal.Show(frame, Redraw::Full);  // the terminal refuses controls and foreign escapes
        ExpectShows(terminal.screen, frame, Name(mode));
        // The same check from the raw bytes: each glyph's UTF-8 is there in
        // order (but the space, which may go out as an erase in its colour).
        std::size_t at = 0;
        for (int b = 0; b < 256; ++b) {
            if (b == ' ') continue;
            const auto glyph = tui::terminal::GlyphUtf8[static_cast<std::size_t>(b)].view();
            at = out.find(glyph, at);
            ASSERT_NE(at, std::string::npos) << "byte " << b;
            at += glyph.size();
        }
    }
}

TEST(Renderer, PointerStaysVisibleOverACellOfOneColour) {
    // A blue panel is full blocks in blue on blue: swapping would show nothing.
    RenderedTerminal terminal(ColourMode::TrueColour);
    Frame frame;
    frame.cells[tui::CellIndex(10, 4)] = {0xDB, 0x11};
    frame.pointerVisible = true;
    frame.pointerX = 10;
    frame.pointerY = 4;
    terminal.Show(frame, Redraw::Full);
    const auto& shown = terminal.screen.At(10, 4);
    EXPECT_TRUE(terminal_test::LooksLike(ColourMode::TrueColour, shown, 0xDB, {6, 6, false}, false));
    EXPECT_FALSE(terminal_test::LooksLike(ColourMode::TrueColour, shown, 0xDB, {1, 1, false}, false));
}

TEST(Renderer, PointerCellInSwappedColours) {
    RenderedTerminal terminal(ColourMode::TrueColour);
    const ScreenEmulator& screen = terminal.screen;
    Frame frame;
    frame.cells[tui::CellIndex(20, 5)] = {'X', 0x1E};  // yellow on blue
    frame.pointerVisible = true;
    frame.pointerX = 20;
    frame.pointerY = 5;
    terminal.Show(frame, Redraw::Full);
    EXPECT_EQ(screen.At(20, 5).foreground, 1);
    EXPECT_EQ(screen.At(20, 5).background, 14);
    EXPECT_EQ(screen.At(20, 5).glyph, U'X');
    // Moving the pointer redraws the cell it left and the one it reached.
    Frame moved = frame;
    moved.pointerX = 21;
    terminal.Show(moved);
    EXPECT_EQ(screen.At(20, 5).foreground, 14);
    EXPECT_EQ(screen.At(20, 5).background, 1);
    EXPECT_TRUE(terminal_test::LooksLike(ColourMode::TrueColour, screen.At(21, 5), ' ', {0, 7, false}, false));
}

// The pointer going along a line of text, one cell a frame: the cell it
// leaves and the one it reaches, each in a few bytes in every mode (the
// swapped colours as reverse video where the colours allow it).
TEST(Renderer, PointerMovesByOneCellInAFewBytes) {
    Frame frame;
    for (int x = 1; x <= 80; ++x) frame.cells[tui::CellIndex(x, 12)] = {static_cast<std::uint8_t>(0xA0 + x % 32), 0x1F};
    for (int x = 1; x <= 80; ++x) frame.cells[tui::CellIndex(x, 13)] = {'a', 0x70};  // grey: asked otherwise in a palette not known
    for (const ColourMode mode : AllModes) {
        RenderedTerminal terminal(mode);
        frame.pointerVisible = true;
        frame.pointerX = 40;
        frame.pointerY = 12;
        terminal.Show(frame, Redraw::Full);
        for (const int row : {12, 13}) {
            frame.pointerY = row;
            terminal.Show(frame);
            for (int step = 0; step < 6; ++step) {
                frame.pointerX += step < 3 ? 1 : -1;
                const std::string out = terminal.Show(frame);
                ExpectShows(terminal.screen, frame, Name(mode));
                if (step == 0) continue;  // the first after the redraw: the cursor's place is not known
                if (row == 12) {
                    EXPECT_LE(out.size(), 20u) << Name(mode) << ": " << out;
                }
                EXPECT_LE(out.size(), 40u) << Name(mode) << ": " << out;
            }
        }
    }
}

TEST(Renderer, TextCursorShownOnlyWhenVisible) {
    RenderedTerminal terminal(ColourMode::Ansi16);
    Frame frame;
    terminal.Show(frame, Redraw::Full);
    EXPECT_FALSE(terminal.screen.CursorVisible());

    Frame reading = frame;
    reading.cursorVisible = true;
    reading.cursorX = 30;
    reading.cursorY = 12;
    reading.cells[tui::CellIndex(29, 12)].ch = 'k';
    terminal.Show(reading);
    ExpectShows(terminal.screen, reading, "cursor on");

    terminal.Show(frame);
    EXPECT_FALSE(terminal.screen.CursorVisible());
}

TEST(Renderer, BlinkingAsSgr5) {
    RenderedTerminal terminal(ColourMode::Palette256);
    Frame frame;
    frame.cells[tui::CellIndex(1, 1)] = {'B', 0x8C};
    frame.cells[tui::CellIndex(2, 1)] = {'n', 0x0C};
    const std::string out = terminal.Show(frame, Redraw::Full);
    EXPECT_TRUE(terminal.screen.At(1, 1).blinking);
    EXPECT_FALSE(terminal.screen.At(2, 1).blinking);
    EXPECT_NE(out.find(";5m"), std::string::npos) << out;
}

using NextFrame = Frame (*)(std::mt19937& random, const Frame& shown);

// Plays `rounds` frames made by `next`, each sent as changes (or in full
// every `fullEvery` rounds), in every mode: the terminal must always show
// exactly the latest one.
void ExpectEveryFrameShown(unsigned seed, int rounds, int fullEvery, NextFrame next, bool erasesInBackground = true) {
    for (const ColourMode mode : AllModes) {
        std::mt19937 random(seed);
        RenderedTerminal terminal(mode, erasesInBackground);
        Frame shown;
        terminal.Show(shown, Redraw::Full);
        for (int round = 1; round <= rounds; ++round) {
            const Frame frame = next(random, shown);
            const std::string context = std::string(Name(mode)) + " round " + std::to_string(round);
            SCOPED_TRACE(context);
            terminal.Show(frame, round % fullEvery == 0 ? Redraw::Full : Redraw::Changes);
            ExpectShows(terminal.screen, frame, context);
            if (::testing::Test::HasFailure()) return;  // one broken round says it; the rest would repeat it
            shown = frame;
        }
    }
}

// The pointer and the text cursor somewhere, or hidden.
void PlacePointerAndCursor(std::mt19937& random, Frame& next) {
    next.pointerVisible = random() % 3 != 0;
    next.pointerX = static_cast<int>(random() % 80) + 1;
    next.pointerY = static_cast<int>(random() % 25) + 1;
    next.cursorVisible = random() % 2;
    next.cursorX = static_cast<int>(random() % 80) + 1;
    next.cursorY = static_cast<int>(random() % 25) + 1;
}

// Random frames one after another, each sent as changes.
TEST(Renderer, ChangesAlwaysLeaveTheLatestFrameShown) {
    ExpectEveryFrameShown(866, 200, 1000, [](std::mt19937& random, const Frame& shown) {
        Frame next = shown;
        const int changes = static_cast<int>(random() % 60);
        for (int i = 0; i < changes; ++i) {
            auto& cell = next.cells[random() % next.cells.size()];
            cell.ch = static_cast<std::uint8_t>(random());
            if (random() % 2) cell.attr = static_cast<std::uint8_t>(random());
        }
        PlacePointerAndCursor(random, next);
        return next;
    });
}

TEST(Renderer, ColourCodesOfEachMode) {
    struct Case {
        ColourMode mode;
        std::uint8_t attr;
        std::string_view sgr;
    };
    const Case cases[] = {
        {ColourMode::TrueColour, 0x06, "\x1b[38;2;170;85;0;48;2;0;0;0m"},
        {ColourMode::TrueColour, 0x7F, "\x1b[38;2;255;255;255;48;2;170;170;170m"},
        {ColourMode::Palette256, 0x06, "\x1b[38;5;130;48;5;16m"},
        {ColourMode::Palette256, 0x78, "\x1b[38;5;240;48;5;248m"},
        {ColourMode::Palette256, 0x4E, "\x1b[38;5;227;48;5;124m"},
        {ColourMode::Palette256, 0x1F, "\x1b[38;5;231;48;5;19m"},
        {ColourMode::Ansi16, 0x06, "\x1b[33;40m"},
        {ColourMode::Ansi16, 0x1E, "\x1b[93;44m"},
        {ColourMode::Ansi16, 0x49, "\x1b[94;41m"},
        {ColourMode::Ansi16, 0xB4, "\x1b[31;46;5m"},
        {ColourMode::Ansi16, 0x7F, "\x1b[97;47m"},
        // In a palette not known, light grey is bright black, under white
        // text and as text alike.
        {ColourMode::Ansi16OwnPalette, 0x7F, "\x1b[97;100m"},
        {ColourMode::Ansi16OwnPalette, 0x70, "\x1b[30;100m"},
        {ColourMode::Ansi16OwnPalette, 0x17, "\x1b[90;44m"},
        {ColourMode::Ansi16OwnPalette, 0x3F, "\x1b[97;46m"},
    };
    for (const Case& c : cases) {
        // Magenta blanks all round, a colour none of the cases has: the
        // screen is cleared in it and the one glyph needs both its colours.
        Frame frame;
        frame.cells.fill({' ', 0x50});
        frame.cells[0] = {'x', c.attr};
        RenderedTerminal terminal(c.mode);
        const std::string out = terminal.Show(frame, Redraw::Full);
        EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << Name(c.mode) << " " << int(c.attr) << ": " << out;
        ExpectShows(terminal.screen, frame, Name(c.mode));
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
    renderer.RenderSizeNotice(60, 20, "Увеличьте окно терминала: нужно не меньше 80×25", out);
    ScreenEmulator screen(ColourMode::TrueColour, terminal_test::AddTestFailure);
    ASSERT_TRUE(screen.Feed(out));
    EXPECT_FALSE(screen.CursorVisible());
    std::u32string row;
    // 47 characters centred in 60 columns: from column 7.
    for (int x = 7; x < 7 + 47; ++x) row += screen.At(x, 10).glyph;
    EXPECT_EQ(row, U"Увеличьте окно терминала: нужно не меньше 80×25");
    EXPECT_EQ(screen.At(6, 10).glyph, U' ');
    EXPECT_EQ(screen.At(7 + 47, 10).glyph, U' ');
}

// Screens as the program's are: panels of spaces and full blocks, some
// text, now and then a blinking cell, the pointer and the cursor.
Frame PanelScreen(std::mt19937& random, const Frame& shown) {
    static constexpr std::array<std::uint8_t, 6> glyphs = {' ', 0xDB, ' ', 0xDB, 'a', 0xC4};
    Frame next = shown;
    const int runs = static_cast<int>(random() % 12);
    for (int r = 0; r < runs; ++r) {
        const std::uint8_t glyph = glyphs[random() % glyphs.size()];
        auto attr = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : (random() % 4) * 0x11);
        if (random() % 8 != 0) attr &= 0x7F;
        const auto start = random() % next.cells.size();
        const auto length = random() % 3 == 0 ? random() % 200 : random() % 12;
        for (std::size_t i = start; i < std::min(next.cells.size(), start + length); ++i) next.cells[i] = {glyph, attr};
    }
    PlacePointerAndCursor(random, next);
    return next;
}

// Such screens one after another, now and then redrawn in full: the erases
// and moves must leave each one shown.
TEST(Renderer, BlankRunsAndFullRedrawsLeaveTheLatestFrameShown) {
    ExpectEveryFrameShown(1866, 400, 25, PanelScreen);
}

// A terminal that erases to its own background (GNU screen): blanks are
// written out, and the picture is the same.
TEST(Renderer, WithoutErasesInTheBackgroundBlanksAreWritten) {
    ExpectEveryFrameShown(2866, 200, 25, PanelScreen, false);
    RenderedTerminal terminal(ColourMode::Ansi16, false);
    Frame frame;
    frame.cells.fill({' ', 0x10});
    const std::string out = terminal.Show(frame, Redraw::Full);
    EXPECT_EQ(terminal.screen.Count('X') + terminal.screen.Count('K'), 0) << out;
    ExpectShows(terminal.screen, frame, "blue blanks");
}

TEST(Renderer, ErasesInTheBackgroundBarOnGnuScreen) {
    using tui::terminal::ErasesInBackground;
    using tui::terminal::RecogniseTerminal;
    using tui::terminal::TerminalEnvironment;
    const auto named = [](std::string_view term, std::string_view tmux) {
        TerminalEnvironment environment;
        environment.term = term;
        environment.tmux = tmux;
        return RecogniseTerminal(environment);
    };
    EXPECT_TRUE(ErasesInBackground(named("xterm-256color", "")));
    EXPECT_TRUE(ErasesInBackground(named("tmux-256color", "/tmp/tmux-0/default,1,0")));
    EXPECT_TRUE(ErasesInBackground(named("screen-256color", "/tmp/tmux-0/default,1,0")));
    EXPECT_TRUE(ErasesInBackground(named("", "")));
    EXPECT_FALSE(ErasesInBackground(named("screen", "")));
    EXPECT_FALSE(ErasesInBackground(named("screen.xterm-256color", "")));
}

// What turns a blank screen (drawn in full) into `after`, in 16 colours;
// checked to leave `after` shown.
std::string ChangesFromABlankScreen(const Frame& after, const std::string& context) {
    SCOPED_TRACE(context);
    RenderedTerminal terminal(ColourMode::Ansi16);
    terminal.Show(Frame{}, Redraw::Full);
    const std::string out = terminal.Show(after);
    ExpectShows(terminal.screen, after, context);
    return out;
}

TEST(Renderer, BlanksGoOutAsErasesInTheirColour) {
    struct Case {
        const char* name;
        void (*change)(Frame&);
        std::string_view expected;  // what the change sends, in 16 colours
    };
    const Case cases[] = {
        {"a row to its end in another colour", [](Frame& f) {
             for (int x = 31; x <= 80; ++x) f.cells[tui::CellIndex(x, 4)] = {' ', 0x10};
         }, "\x1b[4;31H\x1b[44m\x1b[K"},
        {"a run of blanks before text", [](Frame& f) {
             for (int x = 11; x <= 30; ++x) f.cells[tui::CellIndex(x, 4)] = {' ', 0x10};
             f.cells[tui::CellIndex(31, 4)] = {'a', 0x1F};
         }, "\x1b[4;11H\x1b[44m\x1b[20X\x1b[31G\x1b[97ma"},
        {"full blocks of a panel, as blanks", [](Frame& f) {
             for (int x = 11; x <= 30; ++x) f.cells[tui::CellIndex(x, 4)] = {0xDB, 0x11};
             f.cells[tui::CellIndex(31, 4)] = {'a', 0x1F};
         }, "\x1b[4;11H\x1b[44m\x1b[20X\x1b[31G\x1b[97ma"},
        {"two blanks between changes are written over", [](Frame& f) {
             f.cells[tui::CellIndex(11, 4)] = {'a', 0x07};
             f.cells[tui::CellIndex(14, 4)] = {'b', 0x07};
         }, "\x1b[4;11H\x1b[37ma  b"},
        {"a blinking full block stays a glyph", [](Frame& f) {
             f.cells[tui::CellIndex(11, 4)] = {0xDB, 0x9C};
         }, "\x1b[4;11H\x1b[91;44;5m█"},
    };
    for (const Case& c : cases) {
        Frame after;
        c.change(after);
        const std::string out = ChangesFromABlankScreen(after, c.name);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(Renderer, FullRedrawClearsInTheCommonestColourAndSendsTheRest) {
    Frame frame;
    frame.cells.fill({0xDB, 0x11});  // a blue panel of full blocks
    for (int x = 1; x <= 10; ++x) frame.cells[tui::CellIndex(x, 1)] = {' ', 0x40};
    frame.cells[tui::CellIndex(40, 12)] = {'x', 0x1E};
    for (const ColourMode mode : AllModes) {
        RenderedTerminal terminal(mode);
        const std::string out = terminal.Show(frame, Redraw::Full);
        ExpectShows(terminal.screen, frame, Name(mode));
        EXPECT_EQ(terminal.screen.Count('J'), 1) << Name(mode);
        EXPECT_EQ(out.find("█"), std::string::npos) << Name(mode);
        EXPECT_LT(out.size(), 100u) << Name(mode) << ": " << out;
    }
}

// From one changed cell to the next, the shortest move.
TEST(Renderer, ShortestCursorMoves) {
    struct Case {
        int x1, y1, x2, y2;
        std::string_view between;
    };
    const Case cases[] = {
        {10, 5, 20, 5, "\x1b[9C"},       // forward over blanks
        {10, 5, 12, 5, " "},             // one blank: written over
        {10, 5, 1, 6, "\n\r"},           // to the start of the next row
        {10, 5, 11, 7, "\n\n"},          // straight down two rows
        {10, 5, 11, 20, "\x1b[20d"},     // straight down far
        {10, 5, 3, 6, "\n\x1b[3G"},      // down and back to a column
        {80, 5, 1, 6, "\r\n"},           // from the pending wrap of the last column
        {80, 5, 2, 6, "\r\n\x1b[C"},
        {80, 5, 60, 24, "\x1b[24;60H"},  // far from the pending wrap
    };
    for (const Case& c : cases) {
        Frame after;
        after.cells[tui::CellIndex(c.x1, c.y1)] = {'x', 0x07};
        after.cells[tui::CellIndex(c.x2, c.y2)] = {'y', 0x07};
        const std::string out = ChangesFromABlankScreen(after, "moves");
        const std::size_t first = out.find('x');
        const std::size_t second = out.find('y');
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(second, std::string::npos);
        EXPECT_EQ(out.substr(first + 1, second - first - 1), c.between) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

// The text cursor's cell is always written, in its own colours: terminals
// draw the cursor in different ways from the cell under it.
TEST(Renderer, CellUnderTheTextCursorIsWrittenExactly) {
    Frame field;
    for (int x = 20; x <= 40; ++x) field.cells[tui::CellIndex(x, 10)] = {' ', 0x70};  // black on grey
    field.cursorVisible = true;
    field.cursorX = 20;
    field.cursorY = 10;
    for (const ColourMode mode : AllModes) {
        RenderedTerminal terminal(mode);
        terminal.Show(field, Redraw::Full);
        ExpectShows(terminal.screen, field, Name(mode));
        Frame typed = field;
        for (int i = 0; i < 5; ++i) {
            typed.cells[tui::CellIndex(20 + i, 10)].ch = static_cast<std::uint8_t>('a' + i);
            typed.cursorX = 21 + i;
            terminal.Show(typed);
            ExpectShows(terminal.screen, typed, Name(mode));
            EXPECT_EQ(terminal.screen.At(typed.cursorX, 10).foreground, 0) << Name(mode);
        }
    }
}

// In a palette of the terminal's own light grey is asked as bright black,
// as text and as background alike: a panel of light grey full blocks goes
// out as blanks in every mode and shows the colour of light grey spaces.
TEST(Renderer, LightGreyBlocksShowAsLightGreySpacesDo) {
    Frame frame;
    for (int x = 1; x <= 10; ++x) frame.cells[tui::CellIndex(x, 3)] = {0xDB, 0x17};
    for (int x = 11; x <= 20; ++x) frame.cells[tui::CellIndex(x, 3)] = {' ', 0x70};
    for (const ColourMode mode : AllModes) {
        RenderedTerminal terminal(mode);
        const std::string out = terminal.Show(frame, Redraw::Full);
        ExpectShows(terminal.screen, frame, Name(mode));
        EXPECT_EQ(out.find("█"), std::string::npos) << Name(mode) << ": " << out;
        const auto colour = [&](int x) {
            const auto& cell = terminal.screen.At(x, 3);
            return cell.glyph == U'█' ? cell.foreground : cell.background;
        };
        for (int x = 1; x <= 20; ++x) EXPECT_EQ(colour(x), terminal_test::ExpectedColour(mode, 7)) << Name(mode) << " at " << x;
    }
}

}  // namespace
