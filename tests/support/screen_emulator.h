// A tiny terminal for the tests: it takes the renderer's output and builds
// the picture a terminal would show, refusing anything the renderer has no
// business sending (a control byte other than CR and LF, an escape that is
// not one of its own CSI forms, a move that terminals do not all make alike).
// Colours are read back as VGA colour numbers. Erases fill in the current
// background, as every terminal in use does; the text colour of an erased
// cell differs between terminals, so it reads as unknown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/cp866.h"
#include "tui/screen.h"
#include "tui/terminal/renderer.h"
#include "tui/terminal/terminal_colours.h"

namespace terminal_test {

inline constexpr int UnknownColour = -3;

struct ShownCell {
    char32_t glyph = U' ';
    int foreground = -1;  // -1: the terminal's default
    int background = -1;
    bool blinking = false;
};

// The colour a terminal shows for VGA colour `colour` as read back here. In
// a palette of the terminal's own a light grey background is asked as bright
// black.
inline int ShownColour(tui::terminal::ColourMode mode, int colour, bool background) {
    return mode == tui::terminal::ColourMode::Ansi16OwnPalette && background && colour == 7 ? 8 : colour;
}

// Whether a shown cell looks to the eye like `glyph` (code page 866) in
// `style`: a space or a full block that does not blink is only its colour.
// Under the text cursor, which some terminals draw in the cell's text
// colour, everything counts.
inline bool LooksLike(tui::terminal::ColourMode mode, const ShownCell& shown, std::uint8_t glyph,
                      const tui::terminal::CellStyle& style, bool underCursor) {
    const auto colourOf = [](char32_t g, int foreground, int background, bool blinking) {
        if (blinking) return -10;
        if (g == U' ') return background;
        if (g == U'█') return foreground;
        return -10;
    };
    const char32_t wanted = tui::Cp866Glyphs[glyph];
    const int foreground = ShownColour(mode, style.foreground, false);
    const int background = ShownColour(mode, style.background, true);
    if (!underCursor) {
        const int colour = colourOf(wanted, foreground, background, style.blinking);
        if (colour != -10) return colourOf(shown.glyph, shown.foreground, shown.background, shown.blinking) == colour;
    }
    return shown.glyph == wanted && shown.foreground == foreground && shown.background == background &&
           shown.blinking == style.blinking;
}

class ScreenEmulator {
public:
    // `erasesInBackground`: erases fill in the current background (as xterm
    // and most do), or in the terminal's own default (GNU screen's default).
    explicit ScreenEmulator(tui::terminal::ColourMode mode, bool erasesInBackground = true)
        : mode_(mode), erasesInBackground_(erasesInBackground) {}

    // Feeds output; returns false (with a failure) on anything unexpected.
    bool Feed(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte == 0x1b) {
                const std::size_t used = Escape(bytes.substr(at));
                if (used == 0) return false;
                at += used;
                continue;
            }
            if (byte == '\r' || byte == '\n') {
                if (!Control(byte)) return false;
                ++at;
                continue;
            }
            if (byte < 0x20 || byte == 0x7F) {
                ADD_FAILURE() << "control byte " << int(byte) << " at offset " << at;
                return false;
            }
            const tui::Utf8Step step = tui::DecodeUtf8(bytes.substr(at));
            if (step.length == 0 || step.invalid) {
                ADD_FAILURE() << "broken UTF-8 at offset " << at;
                return false;
            }
            Put(step.codePoint);
            at += step.length;
        }
        return true;
    }

    const ShownCell& At(int x, int y) const { return cells_[tui::CellIndex(x, y)]; }
    tui::terminal::ColourMode Mode() const { return mode_; }
    bool CursorVisible() const { return cursorVisible_; }
    int CursorX() const { return x_; }
    int CursorY() const { return y_; }
    std::vector<std::string> Sequences() const { return sequences_; }
    // How many sequences with this final byte came.
    int Count(char final) const { return counts_[static_cast<unsigned char>(final)]; }

private:
    // Parses CSI [?] params final at the front of `bytes`; gives its length.
    std::size_t Escape(std::string_view bytes) {
        if (bytes.size() < 3 || bytes[1] != '[') {
            ADD_FAILURE() << "escape that is not a CSI";
            return 0;
        }
        std::size_t end = 2;
        const bool priv = bytes[end] == '?';
        if (priv) ++end;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
        if (end == bytes.size()) {
            ADD_FAILURE() << "unfinished CSI";
            return 0;
        }
        const std::string params(bytes.substr(priv ? 3 : 2, end - (priv ? 3 : 2)));
        const char final = bytes[end];
        sequences_.emplace_back(bytes.substr(0, end + 1));
        std::vector<int> numbers = Numbers(params);
        const int n = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
        // Only a carriage return or an absolute position is sure to end a
        // pending wrap alike on every terminal.
        const bool keepsWrap = final == 'm' || priv || final == 'H' || final == 'J';
        if (wrapPending_ && !keepsWrap) {
            ADD_FAILURE() << "ESC " << std::string(bytes.substr(1, end)) << " while a wrap is pending";
            return 0;
        }
        bool known = true;
        if (priv && params == "25" && (final == 'h' || final == 'l')) cursorVisible_ = final == 'h';
        else if (priv) known = false;
        else if (final == 'H') Move(numbers);
        else if (final == 'J' && params == "2") Erase(1, tui::ScreenHeight * tui::ScreenWidth, true);
        else if (final == 'm') Sgr(numbers);
        else if (final == 'd') known = To(x_, n);
        else if (final == 'G') known = To(n, y_);
        else if (final == 'C') known = To(x_ + n, y_);
        else if (final == 'D') known = To(x_ - n, y_);
        else if (final == 'X') Erase(x_, std::min(n, tui::ScreenWidth - x_ + 1), false);
        else if (final == 'K' && params.empty()) Erase(x_, tui::ScreenWidth - x_ + 1, false);
        else known = false;
        if (!known) {
            ADD_FAILURE() << "unknown sequence or move off the screen: ESC " << std::string(bytes.substr(1, end));
            return 0;
        }
        ++counts_[static_cast<unsigned char>(final)];
        return end + 1;
    }

    bool Control(unsigned char byte) {
        if (byte == '\r') {
            x_ = 1;
            wrapPending_ = false;
            return true;
        }
        if (wrapPending_ || y_ >= tui::ScreenHeight) {
            ADD_FAILURE() << "line feed while a wrap is pending or on the last row (it would scroll)";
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
    // top left, for the whole screen) in the current background.
    void Erase(int x, int count, bool wholeScreen) {
        // Terminals differ in what an erase in reverse video leaves.
        if (reversed_) ADD_FAILURE() << "an erase in reverse video";
        const std::size_t from = wholeScreen ? 0 : tui::CellIndex(x, y_);
        for (int i = 0; i < count; ++i)
            cells_[from + static_cast<std::size_t>(i)] =
                ShownCell{U' ', UnknownColour, erasesInBackground_ ? pen_.background : -1, pen_.blinking};
    }

    static std::vector<int> Numbers(const std::string& params) {
        std::vector<int> numbers;
        if (params.empty()) return numbers;
        int n = 0;
        for (const char c : params) {
            if (c == ';') {
                numbers.push_back(n);
                n = 0;
            } else {
                n = n * 10 + (c - '0');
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

    void Sgr(const std::vector<int>& numbers) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            if (n == 0) {
                pen_ = ShownCell{};
                reversed_ = false;
            } else if (n == 7 || n == 27) reversed_ = n == 7;
            else if (n == 5) pen_.blinking = true;
            else if (n == 25) pen_.blinking = false;
            else if (n >= 30 && n <= 37) pen_.foreground = FromAnsi(n - 30);
            else if (n >= 90 && n <= 97) pen_.foreground = FromAnsi(n - 90) + 8;
            else if (n >= 40 && n <= 47) pen_.background = FromAnsi(n - 40);
            else if (n >= 100 && n <= 107) pen_.background = FromAnsi(n - 100) + 8;
            else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
                int& target = n == 38 ? pen_.foreground : pen_.background;
                if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
                    target = FromRgb({static_cast<std::uint8_t>(numbers[i + 2]), static_cast<std::uint8_t>(numbers[i + 3]),
                                      static_cast<std::uint8_t>(numbers[i + 4])});
                    i += 4;
                } else if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
                    target = FromIndexed(numbers[i + 2]);
                    i += 2;
                } else {
                    ADD_FAILURE() << "bad extended colour";
                }
            } else {
                ADD_FAILURE() << "unknown SGR " << n;
            }
        }
        if (numbers.empty()) {
            pen_ = ShownCell{};
            reversed_ = false;
        }
        CheckMode(numbers);
    }

    // Colours must come in the form of the mode the renderer was made for.
    void CheckMode(const std::vector<int>& numbers) const {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const bool extended = numbers[i] == 38 || numbers[i] == 48;
            if (mode_ == tui::terminal::ColourMode::Ansi16 || mode_ == tui::terminal::ColourMode::Ansi16OwnPalette) {
                EXPECT_FALSE(extended);
            }
            if (extended && mode_ == tui::terminal::ColourMode::TrueColour) {
                EXPECT_EQ(numbers[i + 1], 2);
            }
            if (extended && mode_ == tui::terminal::ColourMode::Palette256) {
                EXPECT_EQ(numbers[i + 1], 5);
            }
            if (extended) i += numbers[i + 1] == 2 ? 4 : 2;
        }
    }

    static int FromAnsi(int ansi) {
        for (int c = 0; c < 8; ++c)
            if (tui::terminal::VgaToAnsi[static_cast<std::size_t>(c)] == ansi) return c;
        return -2;
    }
    static int FromRgb(tui::terminal::Rgb rgb) {
        for (int c = 0; c < 16; ++c)
            if (tui::terminal::VgaPalette[static_cast<std::size_t>(c)] == rgb) return c;
        return -2;
    }
    static int FromIndexed(int index) {
        for (int c = 0; c < 16; ++c)
            if (tui::terminal::VgaToXterm256[static_cast<std::size_t>(c)] == index) return c;
        return -2;
    }

    void Put(char32_t glyph) {
        if (wrapPending_) {
            ADD_FAILURE() << "glyph written past the last column without a cursor move";
            wrapPending_ = false;
            x_ = 1;
            ++y_;
        }
        if (x_ < 1 || x_ > tui::ScreenWidth || y_ < 1 || y_ > tui::ScreenHeight) {
            ADD_FAILURE() << "glyph written off the screen at " << x_ << "," << y_;
            return;
        }
        ShownCell cell = pen_;
        if (reversed_) std::swap(cell.foreground, cell.background);
        cell.glyph = glyph;
        cells_[tui::CellIndex(x_, y_)] = cell;
        if (x_ == tui::ScreenWidth) wrapPending_ = true;
        else ++x_;
    }

    tui::terminal::ColourMode mode_;
    bool erasesInBackground_;
    std::array<ShownCell, tui::ScreenWidth * tui::ScreenHeight> cells_{};
    ShownCell pen_{};
    bool reversed_ = false;  // SGR 7: the colours shown swapped
    int x_ = 1;
    int y_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    std::vector<std::string> sequences_;
    std::array<int, 128> counts_{};
};

}  // namespace terminal_test
