// The 16 colours of the PC's colour text display and how each is asked of a
// terminal: exactly as 24-bit RGB where the terminal takes it, else the
// nearest entry of the xterm 256-colour palette, else one of the 16 ANSI
// colours. In 16 colours the terminal's palette is set to the VGA colours
// only where the terminal is known to take that and to give each entry back
// on leaving; elsewhere the colours are chosen so that every text stays
// readable in the terminal's own palette.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tui/terminal/escape_codes.h"
#include "tui/terminal/terminal_kind.h"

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

enum class ColourMode : std::uint8_t {
    TrueColour,
    Palette256,
    Ansi16,            // 16 colours, the palette set to the VGA colours
    Ansi16OwnPalette,  // 16 colours in a palette of the terminal's own, not known
};

// Picks the mode from the terminal's announcements: COLORTERM "truecolor" or
// "24bit" for RGB, a TERM naming "256color" for the palette. Either may be null.
ColourMode ChooseColourMode(const char* colorterm, const char* term);

// How the terminal's 16-colour palette is changed and given back; both empty
// when it is left alone.
struct PaletteChange {
    std::string_view set;
    std::string_view reset;
};

struct ColourSetup {
    ColourMode mode = ColourMode::Ansi16OwnPalette;
    PaletteChange palette;
};

// The colours for a terminal: the mode of ChooseColourMode, and in 16 colours
// the palette change its kind takes and gives back (none where it takes no
// palette, or cannot reset one: then the terminal's own palette is used).
ColourSetup ChooseColours(const TerminalEnvironment& environment);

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

inline constexpr int VgaLightGrey = 7;
inline constexpr int VgaDarkGrey = 8;

// The colour a terminal is asked for in place of VGA colour `colour`. In a
// palette of the terminal's own, light grey is often #e5e5e5 (xterm) or
// #fcfcfc (Konsole), next to white: white text on a light grey background
// would be all but invisible. There light grey is asked as bright black, a
// middle grey in every common palette, under which white and black text both
// read well; the same as text and as background, so that a panel drawn in
// full blocks and one drawn in spaces show alike. (The program draws nothing
// in dark grey of its own.)
constexpr int AskedColour(ColourMode mode, int colour) {
    return mode == ColourMode::Ansi16OwnPalette && colour == VgaLightGrey ? VgaDarkGrey : colour;
}

// The SGR number that asks for VGA colour `colour` (0-15) in a 16-colour mode.
constexpr int Ansi16Number(ColourMode mode, int colour, bool background) {
    colour = AskedColour(mode, colour);
    const bool bright = colour >= 8;
    const int base = background ? (bright ? esc::SgrBrightBackgroundBase : esc::SgrBackgroundBase)
                                : (bright ? esc::SgrBrightForegroundBase : esc::SgrForegroundBase);
    return base + VgaToAnsi[static_cast<std::size_t>(colour & 7)];
}

// The VGA colour that ANSI palette entry 0-15 is set to.
constexpr int VgaColourOfAnsiEntry(int entry) {
    for (int c = 0; c < 8; ++c)
        if (VgaToAnsi[static_cast<std::size_t>(c)] == (entry & 7)) return c + (entry & 8);
    return 0;
}

// A palette change text built at compile time.
template <std::size_t Capacity>
struct PaletteText {
    std::array<char, Capacity> bytes{};
    std::size_t length = 0;
    constexpr void Append(std::string_view text) {
        for (const char c : text) bytes[length++] = c;
    }
    constexpr void AppendHex(int value, int digits) {
        constexpr std::string_view hex = "0123456789abcdef";
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) bytes[length++] = hex[static_cast<std::size_t>((value >> shift) & 15)];
    }
    constexpr std::string_view View() const { return {bytes.data(), length}; }
};

// xterm and its kin: OSC 4 ; entry ; rgb:rr/gg/bb BEL for each entry.
inline constexpr auto Osc4VgaPalette = [] {
    PaletteText<16 * 24> text;
    for (int entry = 0; entry < 16; ++entry) {
        const Rgb rgb = VgaPalette[static_cast<std::size_t>(VgaColourOfAnsiEntry(entry))];
        text.Append(esc::OscSetColour);
        if (entry >= 10) text.Append("1");
        text.AppendHex(entry % 10, 1);
        text.Append(";rgb:");
        text.AppendHex(rgb.red, 2);
        text.Append("/");
        text.AppendHex(rgb.green, 2);
        text.Append("/");
        text.AppendHex(rgb.blue, 2);
        text.Append(esc::OscEnd);
    }
    return text;
}();

// OSC 104 ; entry BEL for each entry set: the one form of the reset that
// every terminal it is sent to knows. st resets only the first entry a
// sequence names, and takes no OSC 104 without one.
inline constexpr auto Osc104EachEntry = [] {
    PaletteText<16 * 9> text;
    for (int entry = 0; entry < 16; ++entry) {
        text.Append(esc::OscResetColour);
        if (entry >= 10) text.Append("1");
        text.AppendHex(entry % 10, 1);
        text.Append(esc::OscEnd);
    }
    return text;
}();

// The Linux console: ESC ] P entry rrggbb, each digit in hex, and ESC ] R to
// reset.
inline constexpr auto LinuxConsoleVgaPalette = [] {
    PaletteText<16 * 10> text;
    for (int entry = 0; entry < 16; ++entry) {
        const Rgb rgb = VgaPalette[static_cast<std::size_t>(VgaColourOfAnsiEntry(entry))];
        text.Append(esc::LinuxSetColour);
        text.AppendHex(entry, 1);
        text.AppendHex(rgb.red, 2);
        text.AppendHex(rgb.green, 2);
        text.AppendHex(rgb.blue, 2);
    }
    return text;
}();

}  // namespace tui::terminal
