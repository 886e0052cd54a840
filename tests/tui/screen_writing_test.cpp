/*
 * Drives the console's text output calls and reads the outcome back from the cells, the cursor and
 * the current attribute. The calls share one console state, so each starts from the cursor and
 * colours the previous one left, and the loops that need a fresh screen for each case call
 * ResetConsole first. Columns and rows count from 1 on a screen of 80 by 25. The edges get
 * particular attention: wrapping, scrolling, control bytes and moves outside the screen.
 */
#include <climits>
#include <cstdint>
#include <limits>

#include "tests/tui/console_fixture.h"

namespace {

using ScreenWriting = ConsoleTest;

// The steps build on one another, so their order is part of the expected values. Bits 0 to 3 hold
// the text colour, bits 4 to 6 the background and bit 7 the blinking: background 15 over 0x1F
// keeps only 7 and gives 0x7F, then text 31 adds the blink bit for 0xFF.
TEST_F(ScreenWriting, ColoursKeepTheOtherHalfOfTheAttribute) {
    struct Step {
        enum { Text, Back } which;
        int colour;
        std::uint8_t attrAfter;
    };
    // Starting from light grey on black (0x07).
    const Step steps[] = {
        {Step::Text, 14, 0x0E},
        {Step::Back, 3, 0x3E},
        {Step::Text, 20, 0xB4},  // over 15: (20 and 15) = 4, blinking
        {Step::Back, 9, 0x94},   // 9 acts as 1; text colour and blinking kept
        {Step::Text, 15, 0x1F},  // 0..15: not blinking
        {Step::Back, 15, 0x7F},
        {Step::Text, 31, 0xFF},
    };
    for (const auto& s : steps) {
        if (s.which == Step::Text) tui::SetTextColor(s.colour); else tui::SetBackground(s.colour);
        EXPECT_EQ(tui::TextAttr(), s.attrAfter) << (s.which == Step::Text ? "text " : "back ") << s.colour;
    }
}

// A bad move is dropped, not clamped: column 81 leaves the cursor at 10 and does not put it at 80.
TEST_F(ScreenWriting, CursorMovesOffTheScreenAreIgnored) {
    tui::MoveCursor(10, 5);
    const std::pair<int, int> offScreen[] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}};
    for (auto [x, y] : offScreen) {
        tui::MoveCursor(x, y);
        EXPECT_EQ(tui::CursorX(), 10);
        EXPECT_EQ(tui::CursorY(), 5);
    }
    // The last column and row are themselves valid targets.
    tui::MoveCursor(80, 25);
    EXPECT_EQ(tui::CursorX(), 80);
    EXPECT_EQ(tui::CursorY(), 25);
}

TEST_F(ScreenWriting, TextWrapsAtColumn80) {
    tui::MoveCursor(78, 3);
    tui::WriteText("abcd");
    // RowText takes the row first and then both end columns, while CellAt takes the column first.
    EXPECT_EQ(RowText(3, 78, 80), "abc");
    EXPECT_EQ(tui::CellAt(1, 4).ch, 'd');
    EXPECT_EQ(tui::CursorX(), 2);
    EXPECT_EQ(tui::CursorY(), 4);
}

// The scroll does not wait for a next character, so the X written on row 25 is found on row 24.
TEST_F(ScreenWriting, WritingIntoTheLastCellScrollsAtOnce) {
    tui::MoveCursor(1, 1);
    tui::WriteText("top");
    tui::MoveCursor(80, 25);
    tui::SetBackground(3);
    tui::WriteChar('X');
    EXPECT_EQ(tui::CellAt(80, 24).ch, 'X');  // moved up with the rest of the screen
    EXPECT_EQ(RowText(1, 1, 3), "   ");       // the first row left the screen
    EXPECT_EQ(tui::CursorX(), 1);
    EXPECT_EQ(tui::CursorY(), 25);
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(tui::CellAt(x, 25).ch, ' ');
        EXPECT_EQ(tui::CellAt(x, 25).Background(), 3) << "new row takes the current colours";
    }
}

TEST_F(ScreenWriting, ControlBytesActAndAreNotShown) {
    struct Case {
        int x, y;
        std::uint8_t byte;
        int xAfter, yAfter;
    };
    const Case cases[] = {
        {10, 5, 7, 10, 5},    // beep
        {10, 5, 8, 9, 5},     // back one column
        {1, 5, 8, 1, 5},      // not past column 1
        {10, 5, 10, 10, 6},   // next row, same column
        {10, 5, 13, 1, 5},    // column 1
    };
    // The reset matters for the last check, which compares the whole screen with a blank one.
    for (const auto& c : cases) {
        tui::ResetConsole();
        tui::MoveCursor(c.x, c.y);
        tui::WriteChar(c.byte);
        EXPECT_EQ(tui::CursorX(), c.xAfter) << int(c.byte);
        EXPECT_EQ(tui::CursorY(), c.yAfter) << int(c.byte);
        EXPECT_EQ(tui::ScreenCells(), tui::detail::ConsoleState::BlankCells()) << int(c.byte) << " showed";
    }
}

// Each of the two scrolls lifts the word by one row: from row 2 to row 1, then off the screen.
// Only the line end also returns to column 1.
TEST_F(ScreenWriting, LineFeedAndLineEndScrollAtTheBottom) {
    tui::MoveCursor(1, 2);
    tui::WriteText("second");
    tui::MoveCursor(7, 25);
    tui::WriteChar(10);
    EXPECT_EQ(RowText(1, 1, 6), "second");
    EXPECT_EQ(tui::CursorX(), 7);
    EXPECT_EQ(tui::CursorY(), 25);
    tui::WriteLineEnd();
    EXPECT_EQ(RowText(0 + 1, 1, 6), "      ");
    EXPECT_EQ(tui::CursorX(), 1);
}

TEST_F(ScreenWriting, OtherLowBytesShowAsGlyphs) {
    tui::MoveCursor(1, 1);
    // The explicit length is needed because the text contains a zero byte, which would otherwise
    // end it after three characters.
    tui::WriteText(std::string_view("\x01\x1A\x1B\x00\x7F", 5));
    EXPECT_EQ(RowText(1, 1, 5), std::string_view("\x01\x1A\x1B\x00\x7F", 5));
    EXPECT_EQ(tui::CursorX(), 6);
}

// The widest case expects a 64-bit long; its 20 characters leave the cursor in column 21.
TEST_F(ScreenWriting, NumbersInPlainDecimal) {
    const std::pair<long, std::string_view> cases[] = {
        {0, "0"}, {7, "7"}, {-5, "-5"}, {32767, "32767"}, {LONG_MIN, "-9223372036854775808"}};
    for (auto [value, text] : cases) {
        tui::ResetConsole();
        tui::WriteNumber(value);
        EXPECT_EQ(RowText(1, 1, static_cast<int>(text.size())), text);
        EXPECT_EQ(tui::CursorX(), static_cast<int>(text.size()) + 1);
    }
}

// The same digits at compile time, where the tools' texts are built from the
// program's constants; the widest unsigned value fits too.
static_assert(tui::Decimal(0).View() == "0" && tui::Decimal(-5).View() == "-5" &&
              tui::Decimal(std::numeric_limits<long>::min()).View() == "-9223372036854775808" &&
              tui::Decimal(std::numeric_limits<unsigned long long>::max()).View() == "18446744073709551615" &&
              tui::Decimal(std::int16_t{7}).View() == "7");

TEST_F(ScreenWriting, ClearingFillsWithTheCurrentColoursAndHomesTheCursor) {
    tui::MoveCursor(30, 12);
    tui::WriteText("x");
    tui::SetBackground(1);
    tui::SetTextColor(15);
    tui::ClearScreen();
    // 0x1F is background 1 in the high half and text colour 15 in the low half.
    for (const auto& cell : tui::ScreenCells()) EXPECT_EQ(cell, (tui::Cell{' ', 0x1F}));
    EXPECT_EQ(tui::CursorX(), 1);
    EXPECT_EQ(tui::CursorY(), 1);
}

// Background 2 and text 14 make the attribute 0x2E, whose bit 7 is clear, hence no blinking.
TEST_F(ScreenWriting, CharactersTakeTheCurrentColours) {
    tui::SetBackground(2);
    tui::SetTextColor(14);
    tui::MoveCursor(5, 5);
    tui::WriteChar(0xDB);
    const tui::Cell cell = tui::CellAt(5, 5);
    EXPECT_EQ(cell.ch, 0xDB);
    EXPECT_EQ(cell.Foreground(), 14);
    EXPECT_EQ(cell.Background(), 2);
    EXPECT_FALSE(cell.Blinking());
}

}  // namespace
