/*
 * Draws buttons, filled rectangles, frames and panels on the scripted console and compares the
 * resulting cells with small pictures of characters and colours. Most tests first paint the whole
 * screen with a marker colour, so that a cell the drawing should have left alone shows up as '.'
 * in the colour map. The drawing calls also leave the text attribute changed, and later output
 * depends on that, so several tests check it too. Time is the back end's scripted clock, which
 * makes the length of a button press exact.
 */
#include <array>
#include <string_view>

#include "screens/button_sets.h"
#include "tests/tui/kit_fixture.h"
#include "tui/buttons.h"
#include "tui/draw.h"

namespace kit_test {
namespace {

using scripted::ColourMap;
using scripted::Rows;
using scripted::ScreenText;

using Drawing = KitTest;

// Colour letters of the button pictures. Around the button lies light grey (7).
const std::initializer_list<scripted::ColourKey> ButtonColours = {
    {'.', 7, 5},   // untouched
    {'b', 1, 7},   // blue face block
    {'W', 15, 1},  // white caption on blue
    {'s', 9, 7},   // light blue on light grey: shadow, or an erasing space
    {'r', 4, 7},   // red face block of the pressed look
    {'Y', 14, 4},  // yellow caption on red
};

// The face fills columns 29 to 37 of row 11. The shadow lies one cell right and down: a half block
// at column 38, then columns 30 to 38 of row 12.
TEST_F(Drawing, RaisedYesButtonCellByCell) {
    MarkUntouched();
    tui::DrawButton(29, 11, 37, 12, 7, tui::Cp866("Да"));
    // Columns 28 to 39: the cell (29, 12) under the face's left end keeps what was there.
    EXPECT_EQ(ScreenText(28, 11, 39, 12), Rows({" ███Да████▄ ",
                                                "  ▀▀▀▀▀▀▀▀▀ "}));
    EXPECT_EQ(ColourMap(28, 11, 39, 12, ButtonColours), Rows({".bbbWWbbbbs.",
                                                             "..sssssssss."}));
    // An attribute holds the background in its high digit and the text colour in its low one: 0x1F
    // is 15 on 1.
    EXPECT_EQ(tui::TextAttr(), 0x1F) << "white on blue left current";
}

// The pressed face moves one column right, to 30 to 38, and so covers the shadow's half block.
// Column 29 and the shadow row are overwritten with spaces on the button's surroundings, which is
// why they map to 's' and not to '.'.
TEST_F(Drawing, PressedYesButtonCellByCell) {
    MarkUntouched();
    tui::DrawButtonPressed(29, 11, 37, 12, 7, tui::Cp866("Да"));
    EXPECT_EQ(ScreenText(28, 11, 39, 12), Rows({"  ███Да████ ",
                                                "            "}));
    EXPECT_EQ(ColourMap(28, 11, 39, 12, ButtonColours), Rows({".srrrYYrrrr.",
                                                             "..sssssssss."}));
    EXPECT_EQ(tui::TextAttr(), 0x4E) << "yellow on red left current";
}

TEST_F(Drawing, PressedLookHoldsForThreeHundredMillisecondsAndRaisedForNone) {
    const auto start = Now();
    tui::DrawButton(41, 11, 49, 12, 7, tui::Cp866("Нет"));
    EXPECT_EQ(Now(), start);
    tui::DrawButtonPressed(41, 11, 49, 12, 7, tui::Cp866("Нет"));
    EXPECT_EQ(Now(), start + 300ms);
    // Asserted, not just expected, because back() on an empty list is undefined.
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.back().frame.cells, tui::ScreenCells()) << "the press is on the screen while it waits";
}

struct CaptionCase {
    std::int16_t x1, x2;
    tui::Caption caption;  // a copy: a view would outlive the literal's temporary
    int raisedFrom;  // first caption column of the raised look
};

// First caption column per face and caption, as the program's buttons show them.
const CaptionCase CaptionCases[] = {
    {64, 76, tui::Caption(tui::Cp866("Раздел 1")), 66}, {64, 76, tui::Caption(tui::Cp866("Выход")), 68},
    {29, 37, tui::Caption(tui::Cp866("Да")), 32},       {41, 49, tui::Caption(tui::Cp866("Нет")), 44},
    {4, 16, tui::Caption(tui::Cp866("Вариант 1")), 6},  {19, 31, tui::Caption(tui::Cp866("Вариант 2")), 21},
    {34, 46, tui::Caption(tui::Cp866("Вариант 3")), 36}, {49, 61, tui::Caption(tui::Cp866("Вариант 4")), 51},
    {64, 76, tui::Caption(tui::Cp866("Вариант 5")), 66},
};

// The columns of row y holding text in the given colour.
std::pair<int, int> ColumnsInColour(int y, int foreground) {
    // Columns count from 1, so 0 can stand for "none found yet" and comes back as {0, 0} when no
    // cell matches. Spaces inside a caption count as well, since only the colour is compared.
    int first = 0, last = 0;
    for (int x = 1; x <= tui::ScreenWidth; ++x) {
        if (tui::CellAt(x, y).Foreground() != foreground) continue;
        if (first == 0) first = x;
        last = x;
    }
    return {first, last};
}

// The raised caption starts at (x1 + x2 - length) / 2, with a half rounded up. For "Выход" on 64
// to 76 that is (140 - 5) / 2 = 67.5, so column 68; "Да" on 29 to 37 gives exactly 32. The console
// is reset before each look so that no caption colour is left over from the one before.
TEST_F(Drawing, CaptionColumnsRoundAHalfUpAndMoveOneRightWhenPressed) {
    for (const auto& c : CaptionCases) {
        const int length = static_cast<int>(c.caption.Size());
        tui::ResetConsole();
        tui::DrawButton(c.x1, 5, c.x2, 6, 3, c.caption);
        EXPECT_EQ(ColumnsInColour(5, 15), std::make_pair(c.raisedFrom, c.raisedFrom + length - 1)) << c.x1;
        tui::ResetConsole();
        tui::DrawButtonPressed(c.x1, 5, c.x2, 6, 3, c.caption);
        EXPECT_EQ(ColumnsInColour(5, 14), std::make_pair(c.raisedFrom + 1, c.raisedFrom + length)) << c.x1;
    }
}

// The pressed look wipes the shadow and the face's left column, so drawing the raised look over it
// must repaint both. Both runs start from the same marked screen, which makes a full grid
// comparison show any cell left behind.
TEST_F(Drawing, PressedThenRaisedLeavesExactlyTheRaisedPicture) {
    struct SetOnScreen {
        const tui::ButtonSet& set;
        int background;
    };
    const SetOnScreen sets[] = {{screens::MenuButtons, 3}, {screens::ConfirmButtons, 7}, {screens::AnswerButtons, 3}};
    for (const auto& [set, background] : sets) {
        // Entry i of boxes belongs to entry i of labels, and both are read from 1 up to and
        // including count.
        for (std::size_t i = 1; i <= static_cast<std::size_t>(set.count); ++i) {
            const tui::ButtonBox& b = set.boxes[i];
            MarkUntouched();
            tui::DrawButton(b.x1, b.y1, b.x2, b.y2, background, set.labels[i]);
            const tui::CellGrid raised = tui::ScreenCells();
            MarkUntouched();
            tui::DrawButtonPressed(b.x1, b.y1, b.x2, b.y2, background, set.labels[i]);
            tui::DrawButton(b.x1, b.y1, b.x2, b.y2, background, set.labels[i]);
            EXPECT_EQ(tui::ScreenCells(), raised) << "button at column " << b.x1 << ", row " << b.y1;
        }
    }
}

// Both corners belong to the rectangle: 3 to 5 by 2 to 4 is nine cells. Only the text colour is
// passed in; background 5 stays from the marking, so the attribute ends as 0x5C.
TEST_F(Drawing, FillRectGoesOverEveryCellInTheColourOnTheKeptBackground) {
    MarkUntouched();
    tui::FillRect('#', 3, 2, 5, 4, 12);
    EXPECT_EQ(ScreenText(2, 1, 6, 5), Rows({"     ", " ### ", " ### ", " ### ", "     "}));
    EXPECT_EQ(ColourMap(2, 1, 6, 5, {{'.', 7, 5}, {'#', 12, 5}}),
              Rows({".....", ".###.", ".###.", ".###.", "....."}));
    EXPECT_EQ(tui::TextAttr(), 0x5C);
}

TEST_F(Drawing, EmptyFillRectWritesNothingButSetsTheColour) {
    struct Case {
        std::int16_t x1, y1, x2, y2;
    };
    // The first case has its columns the wrong way round, the second its rows. Marking again sets
    // the text colour back to 7, so each 0x5E comes from that case's own call.
    for (const Case c : {Case{6, 2, 5, 4}, Case{3, 4, 5, 3}}) {
        MarkUntouched();
        const tui::CellGrid before = tui::ScreenCells();
        tui::FillRect('#', c.x1, c.y1, c.x2, c.y2, 14);
        EXPECT_EQ(tui::ScreenCells(), before);
        EXPECT_EQ(tui::TextAttr(), 0x5E);
    }
}

struct FrameCase {
    const char* name;
    std::int16_t x1, y1, x2, y2;
    scripted::Picture picture;  // columns 2 to 7, rows 2 to 6
};

TEST_F(Drawing, FramesOfEveryShapeDrawCornersFirstThenEdges) {
    // Where corners share a cell, the later one stays. The single cell shows that the bottom right
    // corner is drawn last of all. Edges fill only the cells between corners, so the 2 x 2 frame
    // has none.
    const FrameCase cases[] = {
        {"4 x 3, inside untouched", 3, 3, 6, 5, Rows({"      ", " ╔══╗ ", " ║  ║ ", " ╚══╝ ", "      "})},
        // One column: the right-hand corners come last and win.
        {"one column", 4, 3, 4, 6, Rows({"      ", "  ╗   ", "  ║   ", "  ║   ", "  ╝   "})},
        // One row: the bottom corners come after the top ones.
        {"one row", 3, 4, 7, 4, Rows({"      ", "      ", " ╚═══╝", "      ", "      "})},
        {"2 x 2", 3, 3, 4, 4, Rows({"      ", " ╔╗   ", " ╚╝   ", "      ", "      "})},
        {"one cell", 3, 3, 3, 3, Rows({"      ", " ╝    ", "      ", "      ", "      "})},
    };
    for (const auto& c : cases) {
        MarkUntouched();
        tui::DrawFrame(tui::DoubleFrame, c.x1, c.y1, c.x2, c.y2, 11);
        EXPECT_EQ(ScreenText(2, 2, 7, 6), c.picture) << c.name;
        // The top left cell belongs to the frame in every case, even the single cell, so it can
        // stand for the frame's colour: 11 on the kept background 5.
        EXPECT_EQ(tui::CellAt(c.x1, c.y1).attr, 0x5B) << c.name;
    }
}

// The string gives top left, top right, bottom left, bottom right, horizontal edge, vertical edge.
// Changing that order would swap pieces in every frame drawn from such a string.
TEST_F(Drawing, FrameCharactersAreTakenInTheirOrder) {
    MarkUntouched();
    tui::DrawCustomPanel('.', "abcdhv", 2, 2, 5, 5, 2, 14);
    EXPECT_EQ(ScreenText(2, 2, 5, 5), Rows({"ahhb", "v..v", "v..v", "chhd"}));
    EXPECT_EQ(ColourMap(2, 2, 5, 5, {{'f', 14, 2}, {'i', 2, 2}}), Rows({"ffff", "fiif", "fiif", "ffff"}));
}

TEST_F(Drawing, TextAfterAPanelShowsInTheFrameColourOnThePanel) {
    MarkUntouched();
    // Background 9 acts through its low bits as blue.
    tui::DrawPanel(10, 5, 16, 8, 9, 14);
    // The panel leaves 14 on 1 as the current colours, so text written without setting a colour
    // matches the frame: "Hi" maps to 'f' within the 'i' fill.
    tui::MoveCursor(12, 6);
    tui::WriteText("Hi");
    EXPECT_EQ(ScreenText(9, 4, 17, 9), Rows({"         ",
                                             " ╔═════╗ ",
                                             " ║█Hi██║ ",
                                             " ║█████║ ",
                                             " ╚═════╝ ",
                                             "         "}));
    // The fill takes the background's number (9, light blue) as text colour.
    EXPECT_EQ(ColourMap(9, 4, 17, 9, {{'.', 7, 5}, {'f', 14, 1}, {'i', 9, 1}}), Rows({".........",
                                                                                   ".fffffff.",
                                                                                   ".fiffiif.",
                                                                                   ".fiiiiif.",
                                                                                   ".fffffff.",
                                                                                   "........."}));
}

}  // namespace
}  // namespace kit_test
