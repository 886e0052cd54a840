/*
 * Both functions walk the rectangle row by row, corners included, so columns 28 to 39 give twelve
 * cells, and y1 past y2 gives an empty picture.
 */
#include "tests/support/screen_picture.h"

#include "tui/console.h"
#include "base/cp866.h"

namespace scripted {

Picture ScreenText(int x1, int y1, int x2, int y2, const tui::CellGrid& cells) {
    Picture rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) {
            char utf8[4];
            const std::size_t n = tui::EncodeUtf8(tui::Cp866Glyphs[cells[tui::CellIndex(x, y)].ch], utf8);
            // Only the n bytes just encoded belong to this glyph; █ takes three, so a row's size()
            // can exceed its column count.
            row.append(utf8, n);
        }
        rows.push_back(row);
    }
    return rows;
}

Picture ColourMap(int x1, int y1, int x2, int y2, std::initializer_list<ColourKey> key,
                  const tui::CellGrid& cells) {
    Picture rows;
    for (int y = y1; y <= y2; ++y) {
        std::string row;
        for (int x = x1; x <= x2; ++x) {
            const tui::Cell cell = cells[tui::CellIndex(x, y)];
            char letter = '?';
            // The scan runs through the whole key, so of two entries with the same pair the later
            // letter wins.
            for (const ColourKey& k : key)
                if (k.foreground == cell.Foreground() && k.background == cell.Background()) letter = k.letter;
            row.push_back(letter);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace scripted
