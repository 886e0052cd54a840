// The 16 colours of the PC's colour text display and how each is asked of a
// terminal: exactly as 24-bit RGB where the terminal takes it, else the
// nearest entry of the xterm 256-colour palette, else one of the 16 ANSI
// colours.
#pragma once

#include <array>
#include <cstdint>

namespace tui::terminal {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text palette, by colour number 0-15.
inline constexpr std::array<Rgb, 16> VgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

enum class ColourMode : std::uint8_t { TrueColour, Palette256, Ansi16 };

// Picks the mode from the terminal's announcements: COLORTERM "truecolor" or
// "24bit" for RGB, a TERM naming "256color" for the palette. Either may be null.
ColourMode ChooseColourMode(const char* colorterm, const char* term);

// The RGB value of xterm palette entry 16-255 (the colour cube and the greys).
constexpr Rgb Xterm256Rgb(int index) {
    if (index >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    constexpr std::array<std::uint8_t, 6> levels = {0, 95, 135, 175, 215, 255};
    const int cube = index - 16;
    return {levels[static_cast<std::size_t>(cube / 36)], levels[static_cast<std::size_t>(cube / 6 % 6)],
            levels[static_cast<std::size_t>(cube % 6)]};
}

// The palette entry 16-255 nearest to `colour`. Entries 0-15 are left out:
// terminals let users change them, so they do not stand for a fixed colour.
constexpr int NearestXterm256(Rgb colour) {
    int best = 16;
    int bestDistance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
        const Rgb entry = Xterm256Rgb(index);
        const int dr = entry.red - colour.red;
        const int dg = entry.green - colour.green;
        const int db = entry.blue - colour.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// Each VGA colour's entry in the 256-colour palette.
inline constexpr std::array<std::uint8_t, 16> VgaToXterm256 = [] {
    std::array<std::uint8_t, 16> table{};
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<std::uint8_t>(NearestXterm256(VgaPalette[c]));
    return table;
}();

// ANSI colour order is black, red, green, yellow, blue, magenta, cyan, white;
// the VGA order swaps red and blue, and cyan and brown. Colours 8-15 use the
// same number in the bright range.
inline constexpr std::array<std::uint8_t, 8> VgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace tui::terminal
