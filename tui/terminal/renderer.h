// Turns frames into the bytes that show them on a terminal, and as few of
// them as it can. The renderer keeps what the terminal shows and sends only
// the cells whose look differs from the frame: a space and a full block that
// do not blink look like one colour, so runs of them go out as erases (ECH,
// EL) in that background, a full redraw clears in the colour most cells
// have, each cursor move takes the shortest form and a colour code goes out
// only when the colours change. In a window larger than the screen, the
// cells beyond it keep one colour for the whole run: the one the first full
// redraw cleared in. Only sequences that every terminal in use
// (xterm, VTE, Konsole, tmux, screen, st, kitty, the Linux console) knows.
// No input or output happens here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/cp866.h"
#include "tui/screen.h"
#include "tui/terminal/terminal_colours.h"
#include "base/text.h"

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

// What a cell looks like. A blank shows nothing but its colour: a space in
// its background or a full block in its text colour, neither blinking and
// not under the text cursor (which some terminals draw in the cell's text
// colour). Every other cell is its glyph in its style. Kept of what the
// terminal shows.
struct CellLook {
    enum class Kind : std::uint8_t { Unknown, Blank, Glyph };
    Kind kind = Kind::Unknown;
    std::uint8_t glyph = ' ';
    CellStyle style{};  // a blank's colour is the background
    friend constexpr bool operator==(const CellLook&, const CellLook&) = default;
};

// One escape sequence being built. Every sequence the renderer weighs
// against another is built in one of these on the stack, and only the one
// chosen is appended to the frame's bytes: the renderer keeps no strings and
// allocates none of its own. The longest (a reset, two RGB colours, blinking
// and reverse video) takes under 48 bytes.
using Sequence = Text<64>;

enum class Redraw : std::uint8_t {
    Changes,  // the terminal shows what was rendered last: send the differences
    Full,     // the terminal shows anything: clear it and send everything
};

class Renderer {
public:
    // `erasesInBackground`: see ErasesInBackground (terminal_kind.h).
    explicit Renderer(ColourMode mode, bool erasesInBackground = true)
        : mode_(mode), erasesInBackground_(erasesInBackground) {}

    // The window the screen is drawn in, at its top left; at least the
    // screen's size. Taken as exactly the screen's until told.
    void SetWindow(int columns, int rows);

    // Appends to `out` the bytes that make the terminal show `next`.
    void Render(const Frame& next, Redraw redraw, std::string& out);

    // Appends the notice shown while the terminal is smaller than the screen:
    // `notice`, UTF-8, in the middle of a blank window of `columns` x `rows`.
    void RenderSizeNotice(int columns, int rows, std::string_view notice, std::string& out);

private:
    // The terminal's colours: -1 is its default.
    struct Pen {
        int foreground = -1;
        int background = -1;
        bool blinking = false;
        bool reversed = false;  // reverse video: the two colours shown swapped
        friend constexpr bool operator==(const Pen&, const Pen&) = default;
    };
    using Row = std::array<CellLook, ScreenWidth>;
    using Looks = std::array<Row, ScreenHeight>;

    static Looks WantedLooks(const Frame& next);
    void Clear(const Looks& want, std::string& out);
    void DrawRow(int y, const Row& want, std::string& out);
    void EraseOrFill(int y, const Row& want, const std::array<bool, ScreenWidth>& dirty, int& x, std::string& out);
    void Put(int y, const CellLook& look, std::string& out);
    void PlaceCursor(const Frame& next, std::string& out);

    void MoveTo(int x, int y, std::string& out);
    std::size_t MoveCost(int fromX, bool pending, int toX) const;

    bool PenMatchesStyle(const CellStyle& style) const;
    bool PenMatchesLook(const CellLook& look) const;
    void SetStyle(const CellStyle& style, std::string& out);
    void SetBlankColour(int colour, std::string& out);
    Pen PenChange(const Pen& wanted, bool exactForeground, Sequence& out) const;
    void AppendSgr(std::optional<Pen> from, const Pen& to, bool exactForeground, Sequence& sgr) const;
    void AppendColour(int colour, bool background, Sequence& out) const;

    ColourMode mode_;
    bool erasesInBackground_;
    bool wideWindow_ = false;    // the window has columns beyond the screen's, which an EL erases too
    bool largerWindow_ = false;  // the window has cells beyond the screen, which a full clear erases too
    std::optional<int> beyond_;  // the colour of the cells beyond the screen, once the first full redraw chose it
    std::array<CellLook, ScreenWidth * ScreenHeight> shown_{};  // what the terminal shows
    std::optional<Pen> pen_;           // the terminal's current colours, when known
    int atX_ = 0;                      // where the terminal's cursor is; 0 when not known
    int atY_ = 0;
    bool wrapPending_ = false;         // a glyph went into the last column: the next one would wrap
    std::optional<bool> cursorShown_;  // whether the text cursor is shown, when known
};

}  // namespace tui::terminal
