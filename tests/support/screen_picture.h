// Pictures of a region of the virtual screen, for checking drawings cell by
// cell in a form that reads like the screen itself: one string of glyphs per
// row, and beside it one string per row naming each cell's colours by a
// letter of a small key that the test declares.
//
//   EXPECT_EQ(ScreenText(28, 11, 39, 12), Rows({" ███Да████▄ ",
//                                                "  ▀▀▀▀▀▀▀▀▀ "}));
//   EXPECT_EQ(ColourMap(28, 11, 39, 12, {{'.', 7, 5}, {'b', 1, 7}, {'W', 15, 1}, {'s', 9, 7}}),
//             Rows({".bbbWWbbbbs.",
//                   "..sssssssss."}));
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tui/console.h"
#include "tui/readback.h"

namespace scripted {

using Picture = std::vector<std::string>;

// The glyphs of columns x1 to x2 of rows y1 to y2, one UTF-8 string per row,
// from the console's screen or from a grid kept earlier (a presented frame).
Picture ScreenText(int x1, int y1, int x2, int y2, const tui::CellGrid& cells = tui::ScreenCells());

// One letter for one pair of text colour and background (blinking ignored).
struct ColourKey {
    char letter;
    int foreground;
    int background;
};

// The colours of the same region, one letter per cell; '?' for a pair the key lacks.
Picture ColourMap(int x1, int y1, int x2, int y2, std::initializer_list<ColourKey> key,
                  const tui::CellGrid& cells = tui::ScreenCells());

// Lets a test write the expected rows in place: Rows({"...", "..."}).
inline Picture Rows(std::initializer_list<const char*> rows) { return {rows.begin(), rows.end()}; }

}  // namespace scripted
