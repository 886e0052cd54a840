// A small terminal for the tests and the fuzz targets: it takes what the
// back end sends and builds the picture a terminal would show, refusing
// anything the renderer has no business sending (a control byte other than
// CR and LF, an escape that is not one of its own CSI forms, a move that
// terminals do not all make alike). Colours are read back as VGA colour
// numbers. Erases fill in the current background, as every terminal in use
// does; the text colour of an erased cell differs between terminals, so it
// reads as unknown.
//
// Its window may be larger than the screen, as a terminal window often is:
// the renderer must keep to the 80x25 screen at its top left, but its erases
// reach the cells beyond it (a whole-screen erase the whole window, an erase
// to the end of a row the window's last column), and a test can look at
// those cells too.
//
// Given the palette rules of a kind of terminal, it also takes what a
// session sends on entering and leaving (the screen and mouse modes, the
// palette codes) and treats the palette codes as that kind does, so a test
// can see whether the terminal was given back as it was.
//
// It knows nothing of a test framework: whatever it refuses goes to the
// failure callback it is given, and Feed stops there.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp866.h"
#include "tui/screen.h"
#include "tui/terminal/renderer.h"
#include "tui/terminal/terminal_colours.h"

namespace terminal_test {

using Failure = std::function<void(const std::string& what)>;
using Palette = std::array<tui::terminal::Rgb, 16>;  // by ANSI entry

inline constexpr int DefaultColour = -1;  // the terminal's own default colour
inline constexpr int ForeignColour = -2;  // a colour that is none of the VGA colours
inline constexpr int UnknownColour = -3;  // the text colour an erase leaves

struct ShownCell {
    char32_t glyph = U' ';
    int foreground = DefaultColour;
    int background = DefaultColour;
    bool blinking = false;
};

// The colour a terminal is asked for VGA colour `colour`. In a palette of
// the terminal's own, light grey is asked as dark grey, as text and as
// background alike.
inline int ExpectedColour(tui::terminal::ColourMode mode, int colour) {
    return mode == tui::terminal::ColourMode::Ansi16OwnPalette && colour == 7 ? 8 : colour;
}

// Whether a shown cell looks to the eye like `glyph` (code page 866) in
// `style`: a space or a full block that does not blink is only its colour.
// Under the text cursor, which some terminals draw in the cell's text
// colour, everything counts.
inline bool LooksLike(tui::terminal::ColourMode mode, const ShownCell& shown, std::uint8_t glyph,
                      const tui::terminal::CellStyle& style, bool underCursor) {
    constexpr int NotABlank = -10;
    const auto colourOf = [](char32_t g, int foreground, int background, bool blinking) {
        if (blinking) return NotABlank;
        if (g == U' ') return background;
        if (g == U'█') return foreground;
        return NotABlank;
    };
    const char32_t wanted = tui::Cp866Glyphs[glyph];
    const int foreground = ExpectedColour(mode, style.foreground);
    const int background = ExpectedColour(mode, style.background);
    if (!underCursor) {
        const int colour = colourOf(wanted, foreground, background, style.blinking);
        if (colour != NotABlank) return colourOf(shown.glyph, shown.foreground, shown.background, shown.blinking) == colour;
    }
    return shown.glyph == wanted && shown.foreground == foreground && shown.background == background &&
           shown.blinking == style.blinking;
}

// How a kind of terminal takes the palette codes, the palette it has of its
// own, and the one its resets give back where that is another.
struct PaletteRules {
    enum class EntryReset : std::uint8_t {
        None,         // OSC 104 with entries does nothing
        EachNamed,    // OSC 104 ; a ; b ... resets every entry named
        FirstNamed,   // only the first entry named
    };
    bool takesOsc4 = false;           // OSC 4 ; entry ; rgb:rr/gg/bb
    bool bareResetsAll = false;       // OSC 104 alone resets every entry
    EntryReset entryReset = EntryReset::None;
    bool linuxCodes = false;          // ESC ] P entry rrggbb and ESC ] R (the Linux console)
    Palette own{};
    // What OSC 104 gives an entry back, where it is not `own`: mlterm resets
    // to its built-in colours, not to those its colour file sets.
    std::optional<Palette> builtIn{};
    const Palette& ResetColours() const { return builtIn ? *builtIn : own; }
};

class ScreenEmulator {
public:
    // A terminal that takes only what the renderer sends. `erasesInBackground`:
    // erases fill in the current background (as xterm and most do), or in
    // the terminal's own default (GNU screen's default).
    ScreenEmulator(tui::terminal::ColourMode mode, Failure failure, bool erasesInBackground = true)
        : mode_(mode), erasesInBackground_(erasesInBackground), failure_(std::move(failure)) {}

    // A terminal of a kind with these palette rules, which also takes what a
    // session sends.
    ScreenEmulator(tui::terminal::ColourMode mode, Failure failure, const PaletteRules& rules)
        : mode_(mode), failure_(std::move(failure)), takesSession_(true), rules_(rules), palette_(rules.own) {}

    // Feeds output; false, after a call of the failure callback, at the
    // first thing it refuses.
    bool Feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            std::size_t used = 0;
            if (byte == 0x1b) {
                used = Escape(bytes.substr(at));
            } else if (byte == '\r' || byte == '\n') {
                used = Control(byte) ? 1 : 0;
            } else if (byte < 0x20 || byte == 0x7F) {
                Fail("control byte " + std::to_string(byte) + " at offset " + std::to_string(at));
            } else {
                const tui::Utf8Step step = tui::DecodeUtf8(bytes.substr(at));
                if (step.length == 0 || step.invalid) Fail("broken UTF-8 at offset " + std::to_string(at));
                else if (Put(step.codePoint)) used = step.length;
            }
            if (used == 0) return false;
            at += used;
        }
        return true;
    }

    // Whether the picture is `frame` to the eye: every cell's glyph and
    // colours, a space or a non-blinking full block only as its colour, the
    // pointer cell swapped, the cell under the text cursor exactly, and the
    // text cursor shown where the frame has it or hidden. Each difference
    // goes to the failure callback; true when there is none.
    bool Shows(const tui::Frame& frame) const {
        for (int y = 1; y <= tui::ScreenHeight; ++y) {
            for (int x = 1; x <= tui::ScreenWidth; ++x) {
                const std::uint8_t glyph = frame.cells[tui::CellIndex(x, y)].ch;
                const ShownCell& shown = At(x, y);
                const tui::terminal::CellStyle style = tui::terminal::StyleOf(frame, x, y);
                const bool underCursor = frame.cursorVisible && frame.cursorX == x && frame.cursorY == y;
                if (LooksLike(mode_, shown, glyph, style, underCursor)) continue;
                Fail("at " + std::to_string(x) + "," + std::to_string(y) + ": wanted byte " + std::to_string(glyph) +
                     " in " + std::to_string(style.foreground) + " on " + std::to_string(style.background) +
                     (style.blinking ? " blinking" : "") + ", shown U+" + Hex(shown.glyph) + " in " +
                     std::to_string(shown.foreground) + " on " + std::to_string(shown.background) +
                     (shown.blinking ? " blinking" : ""));
                return false;
            }
        }
        if (cursorVisible_ != frame.cursorVisible) {
            Fail(frame.cursorVisible ? "the text cursor is hidden" : "the text cursor is shown");
            return false;
        }
        if (frame.cursorVisible && (x_ != frame.cursorX || y_ != frame.cursorY || wrapPending_)) {
            Fail("the text cursor stands at " + std::to_string(x_) + "," + std::to_string(y_));
            return false;
        }
        return true;
    }

    // A cell of the window, the screen's or one beyond it.
    const ShownCell& At(int x, int y) const { return cells_[WindowIndex(x, y)]; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Empty when every cell of the window beyond the screen is blank in
    // `background`; else where the first that is not is, and what it shows.
    std::string BeyondTheScreenNotIn(int background) const {
        for (int y = 1; y <= rows_; ++y) {
            for (int x = y > tui::ScreenHeight ? 1 : tui::ScreenWidth + 1; x <= columns_; ++x) {
                const ShownCell& cell = At(x, y);
                if (cell.glyph == U' ' && cell.background == background && !cell.blinking) continue;
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": U+" + Hex(cell.glyph) + " on " +
                       std::to_string(cell.background);
            }
        }
        return "";
    }

    // The window is resized as a terminal's is: what fits stays, the new
    // cells are blank in the default colours. At least the screen's size.
    void Resize(int columns, int rows) {
        std::vector<ShownCell> resized(static_cast<std::size_t>(columns * rows));
        for (int y = 1; y <= std::min(rows, rows_); ++y)
            for (int x = 1; x <= std::min(columns, columns_); ++x)
                resized[static_cast<std::size_t>((y - 1) * columns + x - 1)] = At(x, y);
        cells_ = std::move(resized);
        columns_ = columns;
        rows_ = rows;
    }
    tui::terminal::ColourMode Mode() const { return mode_; }
    bool CursorVisible() const { return cursorVisible_; }
    int CursorX() const { return x_; }
    int CursorY() const { return y_; }
    std::vector<std::string> Sequences() const { return sequences_; }
    // How many control sequences with this final byte came.
    int Count(char final) const { return counts_[static_cast<unsigned char>(final)]; }

    // --- for a terminal that takes a session ---
    const Palette& CurrentPalette() const { return palette_; }
    // The colour the eye sees for a shown colour number, in the palette as
    // it is now; the default colours as entries 7 and 0.
    tui::terminal::Rgb ShownRgb(int colour, bool background) const {
        if (colour < 0) return palette_[background ? 0 : 7];
        switch (mode_) {
            case tui::terminal::ColourMode::TrueColour: return tui::terminal::VgaPalette[static_cast<std::size_t>(colour)];
            case tui::terminal::ColourMode::Palette256:
                return tui::terminal::Xterm256Rgb(tui::terminal::VgaToXterm256[static_cast<std::size_t>(colour)]);
            case tui::terminal::ColourMode::Ansi16:
            case tui::terminal::ColourMode::Ansi16OwnPalette: break;
        }
        const auto entry = static_cast<std::size_t>(tui::terminal::VgaToAnsi[static_cast<std::size_t>(colour & 7)] + (colour & 8));
        return palette_[entry];
    }
    // What is still as the session set it: empty when the terminal is as it
    // was before (its own palette, the normal screen, no mouse reporting, the
    // cursor shown, the default colours).
    std::string NotGivenBack() const {
        std::string left;
        if (palette_ != rules_.own) left += "the palette; ";
        if (alternateScreen_) left += "the alternate screen; ";
        if (mouseModes_ != 0) left += "mouse reporting; ";
        if (!cursorVisible_) left += "the hidden cursor; ";
        if (pen_.foreground != DefaultColour || pen_.background != DefaultColour || pen_.blinking || reversed_)
            left += "the colours; ";
        return left;
    }

private:
    void Fail(const std::string& what) const { failure_(what); }

    std::size_t WindowIndex(int x, int y) const { return static_cast<std::size_t>((y - 1) * columns_ + (x - 1)); }

    static std::string Hex(char32_t value) {
        constexpr std::string_view digits = "0123456789ABCDEF";
        std::string text;
        do {
            text.insert(text.begin(), digits[value % 16]);
            value /= 16;
        } while (value != 0);
        return text;
    }

    // An escape sequence at the front of `bytes`; gives its length, 0 when refused.
    std::size_t Escape(std::string_view bytes) {
        if (bytes.size() >= 2 && bytes[1] == ']' && takesSession_) return OperatingSystemCommand(bytes);
        if (bytes.size() < 3 || bytes[1] != '[') {
            Fail("an escape that is not a control sequence");
            return 0;
        }
        return ControlSequence(bytes);
    }

    // CSI [?] params final.
    std::size_t ControlSequence(std::string_view bytes) {
        std::size_t end = 2;
        const bool priv = bytes[end] == '?';
        if (priv) ++end;
        const std::size_t paramsStart = end;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
        if (end == bytes.size()) {
            Fail("an unfinished control sequence");
            return 0;
        }
        const std::string_view params = bytes.substr(paramsStart, end - paramsStart);
        const char final = bytes[end];
        const std::string sequence(bytes.substr(0, end + 1));
        sequences_.push_back(sequence);
        const std::vector<int> numbers = Numbers(params);
        const int n = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
        // Only a carriage return or an absolute position is sure to end a
        // pending wrap alike on every terminal.
        const bool keepsWrap = final == 'm' || priv || final == 'H' || final == 'J';
        if (wrapPending_ && !keepsWrap) {
            Fail("ESC" + sequence.substr(1) + " while a wrap is pending");
            return 0;
        }
        bool known = true;
        if (priv) known = PrivateMode(params, final);
        else if (final == 'H') Move(numbers);
        else if (final == 'J' && params == "2") Erase(1, rows_ * columns_, true);
        else if (final == 'm') known = Sgr(numbers);
        else if (final == 'd') known = To(x_, n);
        else if (final == 'G') known = To(n, y_);
        else if (final == 'C') known = To(x_ + n, y_);
        else if (final == 'D') known = To(x_ - n, y_);
        else if (final == 'X') Erase(x_, std::min(n, columns_ - x_ + 1), false);
        else if (final == 'K' && params.empty()) Erase(x_, columns_ - x_ + 1, false);
        else known = false;
        if (!known) {
            Fail("an unknown sequence or a move off the screen: ESC" + sequence.substr(1));
            return 0;
        }
        ++counts_[static_cast<unsigned char>(final)];
        return end + 1;
    }

    // The text cursor (25), and for a session the alternate screen (1049)
    // and mouse reporting (1000, 1003, 1006).
    bool PrivateMode(std::string_view params, char final) {
        if (final != 'h' && final != 'l') return false;
        const bool on = final == 'h';
        if (params == "25") {
            cursorVisible_ = on;
            return true;
        }
        if (!takesSession_) return false;
        if (params == "1049") {
            alternateScreen_ = on;
            return true;
        }
        constexpr std::array<std::string_view, 3> mouse = {"1000", "1003", "1006"};
        for (std::size_t i = 0; i < mouse.size(); ++i) {
            if (params != mouse[i]) continue;
            const unsigned bit = 1u << i;
            mouseModes_ = on ? mouseModes_ | bit : mouseModes_ & ~bit;
            return true;
        }
        return false;
    }

    // ESC ] ... ended by BEL or ESC \, or the Linux console's ESC ] P
    // entry rrggbb and ESC ] R, as the terminal's rules take them; a
    // terminal ignores the commands it does not know.
    std::size_t OperatingSystemCommand(std::string_view bytes) {
        if (bytes.size() >= 3 && (bytes[2] == 'P' || bytes[2] == 'R')) {
            const bool set = bytes[2] == 'P';
            const std::size_t length = set ? 10 : 3;
            if (bytes.size() < length) {
                Fail("an unfinished palette code of the Linux console");
                return 0;
            }
            if (!rules_.linuxCodes) return length;  // the others end the sequence here too
            if (!set) {
                palette_ = rules_.own;
                return length;
            }
            const int entry = HexDigit(bytes[3]);
            const int rgb = HexNumber(bytes.substr(4, 6));
            if (entry < 0 || rgb < 0) {
                Fail("a broken palette code of the Linux console");
                return 0;
            }
            palette_[static_cast<std::size_t>(entry)] = {static_cast<std::uint8_t>(rgb >> 16),
                                                        static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
            return length;
        }
        std::size_t end = 2;
        while (end < bytes.size() && bytes[end] != '\x07' && bytes[end] != '\x1b') ++end;
        if (end == bytes.size() || (bytes[end] == '\x1b' && (end + 1 == bytes.size() || bytes[end + 1] != '\\'))) {
            Fail("an unfinished operating system command");
            return 0;
        }
        const std::size_t length = end + (bytes[end] == '\x07' ? 1 : 2);
        if (!PaletteCommand(bytes.substr(2, end - 2))) {
            Fail("an operating system command of no known form: " + std::string(bytes.substr(2, end - 2)));
            return 0;
        }
        return length;
    }

    // "4;entry;rgb:rr/gg/bb" or "104[;entry...]".
    bool PaletteCommand(std::string_view command) {
        const std::vector<std::string_view> fields = Split(command);
        if (fields[0] == "4") {
            if (fields.size() != 3) return false;
            const int entry = Decimal(fields[1]);
            const std::string_view rgb = fields[2];
            if (entry < 0 || entry > 15 || rgb.size() != 12 || !rgb.starts_with("rgb:") || rgb[6] != '/' || rgb[9] != '/')
                return false;
            const int red = HexNumber(rgb.substr(4, 2));
            const int green = HexNumber(rgb.substr(7, 2));
            const int blue = HexNumber(rgb.substr(10, 2));
            if (red < 0 || green < 0 || blue < 0) return false;
            if (rules_.takesOsc4)
                palette_[static_cast<std::size_t>(entry)] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                                            static_cast<std::uint8_t>(blue)};
            return true;
        }
        if (fields[0] != "104") return false;
        if (fields.size() == 1) {
            if (rules_.bareResetsAll) palette_ = rules_.ResetColours();
            return true;
        }
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const int entry = Decimal(fields[i]);
            if (entry < 0 || entry > 15) return false;
            const bool resets = rules_.entryReset == PaletteRules::EntryReset::EachNamed ||
                                (rules_.entryReset == PaletteRules::EntryReset::FirstNamed && i == 1);
            if (resets) palette_[static_cast<std::size_t>(entry)] = rules_.ResetColours()[static_cast<std::size_t>(entry)];
        }
        return true;
    }

    static std::vector<std::string_view> Split(std::string_view text) {
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t to = text.find(';', from);
            fields.push_back(text.substr(from, to - from));
            if (to == std::string_view::npos) return fields;
            from = to + 1;
        }
    }
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    static int HexNumber(std::string_view digits) {
        int value = 0;
        for (const char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
    }
    static int Decimal(std::string_view digits) {
        if (digits.empty() || digits.size() > 3) return -1;
        int value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    }

    bool Control(unsigned char byte) {
        if (byte == '\r') {
            x_ = 1;
            wrapPending_ = false;
            return true;
        }
        if (wrapPending_ || y_ >= tui::ScreenHeight) {
            Fail("a line feed while a wrap is pending or on the last row (it would scroll)");
            return false;
        }
        ++y_;  // no output processing: the column stays
        return true;
    }

    bool To(int x, int y) {
        if (x < 1 || x > tui::ScreenWidth || y < 1 || y > tui::ScreenHeight) return false;
        x_ = x;
        y_ = y;
        return true;
    }

    // Blanks `count` cells from column `x` of the cursor's row (or from the
    // top left, for the whole window) in the current background.
    void Erase(int x, int count, bool wholeScreen) {
        // Terminals differ in what an erase in reverse video leaves.
        if (reversed_) Fail("an erase in reverse video");
        const std::size_t from = wholeScreen ? 0 : WindowIndex(x, y_);
        for (int i = 0; i < count; ++i)
            cells_[from + static_cast<std::size_t>(i)] =
                ShownCell{U' ', UnknownColour, erasesInBackground_ ? pen_.background : DefaultColour, pen_.blinking};
    }

    // The numbers of a parameter string; empty fields as 0.
    static std::vector<int> Numbers(std::string_view params) {
        std::vector<int> numbers;
        if (params.empty()) return numbers;
        int n = 0;
        for (const char c : params) {
            if (c == ';') {
                numbers.push_back(n);
                n = 0;
            } else {
                n = std::min(n * 10 + (c - '0'), 100000);
            }
        }
        numbers.push_back(n);
        return numbers;
    }

    void Move(const std::vector<int>& numbers) {
        y_ = numbers.size() > 0 ? numbers[0] : 1;
        x_ = numbers.size() > 1 ? numbers[1] : 1;
        wrapPending_ = false;
    }

    // Colours must come in the form of the mode the renderer was made for.
    bool Sgr(const std::vector<int>& numbers) {
        using tui::terminal::ColourMode;
        const bool ansi16 = mode_ == ColourMode::Ansi16 || mode_ == ColourMode::Ansi16OwnPalette;
        if (numbers.empty()) {
            pen_ = ShownCell{};
            reversed_ = false;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            const std::size_t rest = numbers.size() - i - 1;
            if (n == 0) {
                pen_ = ShownCell{};
                reversed_ = false;
            } else if (n == 7 || n == 27) reversed_ = n == 7;
            else if (n == 5 || n == 25) pen_.blinking = n == 5;
            else if (n >= 30 && n <= 37 && ansi16) pen_.foreground = FromAnsi(n - 30);
            else if (n >= 90 && n <= 97 && ansi16) pen_.foreground = FromAnsi(n - 90) + 8;
            else if (n >= 40 && n <= 47 && ansi16) pen_.background = FromAnsi(n - 40);
            else if (n >= 100 && n <= 107 && ansi16) pen_.background = FromAnsi(n - 100) + 8;
            else if ((n == 38 || n == 48) && rest >= 2 && numbers[i + 1] == 2 && mode_ == ColourMode::TrueColour && rest >= 4) {
                (n == 38 ? pen_.foreground : pen_.background) =
                    FromRgb({static_cast<std::uint8_t>(numbers[i + 2]), static_cast<std::uint8_t>(numbers[i + 3]),
                             static_cast<std::uint8_t>(numbers[i + 4])});
                i += 4;
            } else if ((n == 38 || n == 48) && rest >= 2 && numbers[i + 1] == 5 && mode_ == ColourMode::Palette256) {
                (n == 38 ? pen_.foreground : pen_.background) = FromIndexed(numbers[i + 2]);
                i += 2;
            } else {
                Fail("an attribute the renderer does not use in its mode: " + std::to_string(n));
                return false;
            }
        }
        return true;
    }

    static int FromAnsi(int ansi) {
        for (int c = 0; c < 8; ++c)
            if (tui::terminal::VgaToAnsi[static_cast<std::size_t>(c)] == ansi) return c;
        return ForeignColour;
    }
    static int FromRgb(tui::terminal::Rgb rgb) {
        for (int c = 0; c < 16; ++c)
            if (tui::terminal::VgaPalette[static_cast<std::size_t>(c)] == rgb) return c;
        return ForeignColour;
    }
    static int FromIndexed(int index) {
        for (int c = 0; c < 16; ++c)
            if (tui::terminal::VgaToXterm256[static_cast<std::size_t>(c)] == index) return c;
        return ForeignColour;
    }

    bool Put(char32_t glyph) {
        if (wrapPending_) {
            Fail("a glyph written past the last column without a cursor move");
            return false;
        }
        if (x_ < 1 || x_ > tui::ScreenWidth || y_ < 1 || y_ > tui::ScreenHeight) {
            Fail("a glyph written off the screen at " + std::to_string(x_) + "," + std::to_string(y_));
            return false;
        }
        ShownCell cell = pen_;
        if (reversed_) std::swap(cell.foreground, cell.background);
        cell.glyph = glyph;
        cells_[WindowIndex(x_, y_)] = cell;
        if (x_ == tui::ScreenWidth) wrapPending_ = true;
        else ++x_;
        return true;
    }

    tui::terminal::ColourMode mode_;
    bool erasesInBackground_ = true;
    Failure failure_;
    bool takesSession_ = false;
    PaletteRules rules_{};
    Palette palette_{};
    bool alternateScreen_ = false;
    unsigned mouseModes_ = 0;  // a bit for each of 1000, 1003, 1006
    int columns_ = tui::ScreenWidth;  // the window
    int rows_ = tui::ScreenHeight;
    std::vector<ShownCell> cells_ = std::vector<ShownCell>(tui::ScreenWidth * tui::ScreenHeight);
    ShownCell pen_{};
    bool reversed_ = false;  // SGR 7: the colours shown swapped
    int x_ = 1;
    int y_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;  // as a terminal starts
    std::vector<std::string> sequences_;
    std::array<int, 128> counts_{};
};

}  // namespace terminal_test
