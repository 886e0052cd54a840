// Turns frames into the bytes that show them on a terminal. Only the cells
// that differ from the frame shown before are sent, a run of neighbouring
// cells needs one cursor move, and a colour code goes out only when the
// colours change. No input or output happens here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tui/cp866.h"
#include "tui/screen.h"
#include "tui/terminal/colours.h"

namespace tui::terminal {

// A glyph's UTF-8 bytes.
struct Utf8Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;
    constexpr std::string_view view() const { return {bytes.data(), length}; }
};

// Each code page 866 byte as the UTF-8 of its glyph. Bytes 0-31 and 127 are
// their pictures, so no screen content can reach the terminal as a control.
inline constexpr std::array<Utf8Glyph, 256> GlyphUtf8 = [] {
    std::array<Utf8Glyph, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b].length = static_cast<std::uint8_t>(EncodeUtf8(Cp866Glyphs[b], table[b].bytes.data()));
    return table;
}();

// The colours one cell is drawn in. The background takes all 16 colours
// because the pointer cell swaps text colour and background.
struct CellStyle {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blinking = false;
    friend constexpr bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The style of a cell as the frame has it, the pointer included.
CellStyle StyleOf(const Frame& frame, int x, int y);

enum class Redraw : std::uint8_t {
    Changes,  // the terminal shows the previous frame: send the differences
    Full,     // the terminal shows anything: clear it and send everything
};

class Renderer {
public:
    explicit Renderer(ColourMode mode) : mode_(mode) {}

    // Appends to `out` the bytes that turn the terminal's picture of
    // `previous` into `next` (with Redraw::Full, `previous` is not used).
    void Render(const Frame& previous, const Frame& next, Redraw redraw, std::string& out);

    // Appends the notice shown while the terminal is smaller than the screen.
    void RenderSizeNotice(int columns, int rows, std::string& out);

private:
    void MoveTo(int x, int y, std::string& out);
    void SetStyle(const CellStyle& style, std::string& out);
    void AppendColour(int colour, bool background, std::string& out) const;
    void PlaceCursor(const Frame& previous, const Frame& next, Redraw redraw, bool drewCells, std::string& out);

    ColourMode mode_;
    std::optional<CellStyle> pen_;  // the terminal's current colours, when known
    int atX_ = 0;                   // where the terminal's cursor is; 0 when not known
    int atY_ = 0;
};

// The text of the size notice, UTF-8.
inline constexpr std::string_view SizeNoticeText = "Увеличьте окно терминала до 80×25";

}  // namespace tui::terminal
