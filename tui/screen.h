// The 80x25 text screen as data: cells of a code page 866 byte and a colour
// attribute, laid out as on a PC's colour text display. No input or output
// happens here; the console services write into it and a back end shows it.
#pragma once

#include <array>
#include <cstdint>

namespace tui {

inline constexpr int ScreenWidth = 80;
inline constexpr int ScreenHeight = 25;

// Attribute byte: bits 0-3 text colour, bits 4-6 background, bit 7 blinking.
inline constexpr std::uint8_t BlinkBit = 0x80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;

    constexpr int Foreground() const { return attr & 0x0F; }
    constexpr int Background() const { return (attr >> 4) & 0x07; }
    constexpr bool Blinking() const { return (attr & BlinkBit) != 0; }
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

using CellGrid = std::array<Cell, ScreenWidth * ScreenHeight>;

// Index of cell (column x, row y), both 1-based.
constexpr std::size_t CellIndex(int x, int y) {
    return static_cast<std::size_t>((y - 1) * ScreenWidth + (x - 1));
}

// What a back end shows: the cells, the mouse pointer and the text cursor.
struct Frame {
    CellGrid cells{};
    bool pointerVisible = false;
    int pointerX = 1;  // cell under the pointer, 1-based
    int pointerY = 1;
    bool cursorVisible = false;  // shown only while a line is being read
    int cursorX = 1;
    int cursorY = 1;
    friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace tui
