// Writes any bytes through the console services (texts, characters,
// numbers, line ends, cursor moves off and on the screen, any colour
// numbers, clearing) and, at points the input chooses, renders the screen
// for the terminal against the frame rendered before, in the colour mode the
// input picks (on a terminal that erases in the current background, or now
// and then one that erases in its own), with the pointer and the text cursor
// where it says.
//
// The output is read back by a small terminal of our own. Properties:
//  - no control byte of the content reaches the terminal: every byte below
//    0x20 and 0x7F is a carriage return, a line feed or belongs to one of
//    the renderer's own CSI sequences (cursor moves, erases, clearing,
//    colours, showing and hiding the cursor);
//  - everything else is whole UTF-8;
//  - no glyph is written past the last column without a cursor move first
//    (the terminal would wrap, and at row 25 scroll), and while a wrap is
//    pending only a carriage return or an absolute move follows; no line
//    feed on the last row, no move off the screen;
//  - afterwards the terminal shows the frame to the eye: every cell's glyph
//    and colours, a space or a non-blinking full block only as its colour
//    (erases fill in the current background; the text colour they leave
//    differs between terminals, so it is unknown), the pointer cell swapped,
//    the cell under the text cursor exactly, and the text cursor shown where
//    the frame has it or hidden.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_check.h"
#include "tui/console.h"
#include "tui/cp866.h"
#include "tui/screen.h"
#include "tui/terminal/terminal_colours.h"
#include "tui/terminal/renderer.h"

namespace {

using tui::terminal::ColourMode;
using tui::terminal::Redraw;

// A colour as the terminal was told it: the SGR form and its value, so the
// check needs no way back from terminal colours to colour numbers.
struct TerminalColour {
    enum class Form : std::uint8_t { Default, Rgb, Indexed, Ansi, Unknown };
    Form form = Form::Default;
    int value = 0;
    friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

struct ShownCell {
    char32_t glyph = U' ';
    TerminalColour foreground;
    TerminalColour background;
    bool blinking = false;
};

TerminalColour ExpectedColour(ColourMode mode, int colour, bool background) {
    switch (mode) {
        case ColourMode::TrueColour: {
            const auto rgb = tui::terminal::VgaPalette[static_cast<std::size_t>(colour)];
            return {TerminalColour::Form::Rgb, (rgb.red << 16) | (rgb.green << 8) | rgb.blue};
        }
        case ColourMode::Palette256:
            return {TerminalColour::Form::Indexed, tui::terminal::VgaToXterm256[static_cast<std::size_t>(colour)]};
        case ColourMode::Ansi16OwnPalette:
            // Light grey under white text is unreadable in many palettes: as a
            // background it is asked as bright black.
            if (background && colour == 7) return {TerminalColour::Form::Ansi, 8};
            [[fallthrough]];
        case ColourMode::Ansi16:
            return {TerminalColour::Form::Ansi,
                    tui::terminal::VgaToAnsi[static_cast<std::size_t>(colour & 7)] + (colour >= 8 ? 8 : 0)};
    }
    return {};
}

// The terminal as far as the renderer uses it.
class Terminal {
public:
    // `erasesInBackground`: erases fill in the current background, or (as
    // GNU screen does) in the terminal's own default.
    explicit Terminal(bool erasesInBackground) : erasesInBackground_(erasesInBackground) {}

    void Feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte == 0x1B) {
                at += Sequence(bytes.substr(at));
                continue;
            }
            if (byte == '\r' || byte == '\n') {
                Control(byte);
                ++at;
                continue;
            }
            fuzz::Check(byte >= 0x20 && byte != 0x7F, "a control byte outside an escape sequence");
            const tui::Utf8Step step = tui::DecodeUtf8(bytes.substr(at));
            fuzz::Check(step.length > 0 && !step.invalid, "output that is not UTF-8");
            Put(step.codePoint);
            at += step.length;
        }
    }

    void CheckShows(const tui::Frame& frame, ColourMode mode) const {
        for (int y = 1; y <= tui::ScreenHeight; ++y) {
            for (int x = 1; x <= tui::ScreenWidth; ++x) {
                const ShownCell& shown = cells_[tui::CellIndex(x, y)];
                const tui::terminal::CellStyle style = tui::terminal::StyleOf(frame, x, y);
                const char32_t glyph = tui::Cp866Glyphs[frame.cells[tui::CellIndex(x, y)].ch];
                const bool underCursor = frame.cursorVisible && frame.cursorX == x && frame.cursorY == y;
                const auto blankColour = [](char32_t g, const TerminalColour& foreground, const TerminalColour& background,
                                            bool blinking) -> std::optional<TerminalColour> {
                    if (blinking) return std::nullopt;
                    if (g == U' ') return background;
                    if (g == U'█') return foreground;
                    return std::nullopt;
                };
                const auto wantedBlank = blankColour(glyph, ExpectedColour(mode, style.foreground, false),
                                                     ExpectedColour(mode, style.background, true), style.blinking);
                if (wantedBlank && !underCursor) {
                    fuzz::Check(blankColour(shown.glyph, shown.foreground, shown.background, shown.blinking) == wantedBlank,
                                "a blank cell shows the wrong colour");
                    continue;
                }
                fuzz::Check(shown.glyph == glyph, "a cell shows the wrong glyph");
                fuzz::Check(shown.foreground == ExpectedColour(mode, style.foreground, false), "a cell shows the wrong text colour");
                fuzz::Check(shown.background == ExpectedColour(mode, style.background, true), "a cell shows the wrong background");
                fuzz::Check(shown.blinking == style.blinking, "a cell blinks wrongly");
            }
        }
        fuzz::Check(cursorVisible_ == frame.cursorVisible, "the text cursor is shown wrongly");
        if (frame.cursorVisible)
            fuzz::Check(x_ == frame.cursorX && y_ == frame.cursorY && !wrapPending_, "the text cursor stands in the wrong place");
    }

private:
    // ESC [ ['?'] params final; gives its length.
    std::size_t Sequence(std::string_view bytes) {
        fuzz::Check(bytes.size() >= 3 && bytes[1] == '[', "an escape that is not a control sequence");
        std::size_t end = 2;
        const bool isPrivate = bytes[end] == '?';
        if (isPrivate) ++end;
        const std::size_t paramsStart = end;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
        fuzz::Check(end < bytes.size(), "an unfinished control sequence");
        const char final = bytes[end];
        fuzz::Check(final >= 0x40 && final <= 0x7E, "a control sequence without a final byte");
        const std::string_view params = bytes.substr(paramsStart, end - paramsStart);
        const Numbers numbers = ParseNumbers(params);
        const int n = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
        fuzz::Check(!wrapPending_ || isPrivate || final == 'H' || final == 'J' || final == 'm',
                    "a relative move or an erase while a wrap is pending");
        if (isPrivate) {
            fuzz::Check(params == "25" && (final == 'h' || final == 'l'), "a private mode the renderer does not use");
            cursorVisible_ = final == 'h';
        } else if (final == 'H') {
            y_ = numbers.size() > 0 ? numbers[0] : 1;
            x_ = numbers.size() > 1 ? numbers[1] : 1;
            wrapPending_ = false;
        } else if (final == 'J') {
            fuzz::Check(params == "2", "a clear other than the whole screen");
            Erase(0, cells_.size());
        } else if (final == 'd') {
            MoveTo(x_, n);
        } else if (final == 'G') {
            MoveTo(n, y_);
        } else if (final == 'C') {
            MoveTo(x_ + n, y_);
        } else if (final == 'D') {
            MoveTo(x_ - n, y_);
        } else if (final == 'X') {
            Erase(tui::CellIndex(x_, y_), static_cast<std::size_t>(std::min(n, tui::ScreenWidth - x_ + 1)));
        } else if (final == 'K') {
            fuzz::Check(params.empty(), "an erase in the row other than to its end");
            Erase(tui::CellIndex(x_, y_), static_cast<std::size_t>(tui::ScreenWidth - x_ + 1));
        } else {
            fuzz::Check(final == 'm', "a control sequence the renderer does not use");
            Sgr(numbers);
        }
        return end + 1;
    }

    void Control(unsigned char byte) {
        if (byte == '\r') {
            x_ = 1;
            wrapPending_ = false;
            return;
        }
        fuzz::Check(!wrapPending_, "a line feed while a wrap is pending");
        fuzz::Check(y_ < tui::ScreenHeight, "a line feed on the last row (the screen would scroll)");
        ++y_;
    }

    void MoveTo(int x, int y) {
        fuzz::Check(x >= 1 && x <= tui::ScreenWidth && y >= 1 && y <= tui::ScreenHeight, "a move off the screen");
        x_ = x;
        y_ = y;
    }

    void Erase(std::size_t from, std::size_t count) {
        fuzz::Check(!reversed_, "an erase in reverse video (terminals differ in what it leaves)");
        for (std::size_t i = from; i < from + count; ++i)
            cells_[i] = ShownCell{U' ', {TerminalColour::Form::Unknown, 0},
                                  erasesInBackground_ ? pen_.background : TerminalColour{}, pen_.blinking};
    }

    // The numbers of a parameter string; the renderer never sends more than
    // a reset and two RGB colours and a blink, so a few places do.
    struct Numbers {
        std::array<int, 16> values{};
        std::size_t count = 0;
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        int operator[](std::size_t i) const { return values[i]; }
    };

    static Numbers ParseNumbers(std::string_view params) {
        Numbers numbers;
        if (params.empty()) return numbers;
        int n = 0;
        const auto push = [&] {
            fuzz::Check(numbers.count < numbers.values.size(), "a control sequence with too many numbers");
            numbers.values[numbers.count++] = n;
        };
        for (const char c : params) {
            if (c == ';') {
                push();
                n = 0;
            } else {
                n = n < 100000 ? n * 10 + (c - '0') : n;
            }
        }
        push();
        return numbers;
    }

    void Sgr(const Numbers& numbers) {
        if (numbers.empty()) {
            pen_ = ShownCell{};
            reversed_ = false;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            const auto rest = numbers.size() - i - 1;
            if (n == 0) {
                pen_ = ShownCell{};
                reversed_ = false;
            } else if (n == 7 || n == 27) reversed_ = n == 7;
            else if (n == 5 || n == 25) pen_.blinking = n == 5;
            else if (n >= 30 && n <= 37) pen_.foreground = {TerminalColour::Form::Ansi, n - 30};
            else if (n >= 90 && n <= 97) pen_.foreground = {TerminalColour::Form::Ansi, n - 90 + 8};
            else if (n >= 40 && n <= 47) pen_.background = {TerminalColour::Form::Ansi, n - 40};
            else if (n >= 100 && n <= 107) pen_.background = {TerminalColour::Form::Ansi, n - 100 + 8};
            else {
                fuzz::Check((n == 38 || n == 48) && rest >= 1, "an attribute the renderer does not use");
                TerminalColour& target = n == 38 ? pen_.foreground : pen_.background;
                if (numbers[i + 1] == 2) {
                    fuzz::Check(rest >= 4, "a short RGB colour");
                    target = {TerminalColour::Form::Rgb, (numbers[i + 2] << 16) | (numbers[i + 3] << 8) | numbers[i + 4]};
                    i += 4;
                } else {
                    fuzz::Check(numbers[i + 1] == 5 && rest >= 2, "an extended colour of no known form");
                    target = {TerminalColour::Form::Indexed, numbers[i + 2]};
                    i += 2;
                }
            }
        }
    }

    void Put(char32_t glyph) {
        fuzz::Check(!wrapPending_, "a glyph written past the last column without a cursor move");
        fuzz::Check(x_ >= 1 && x_ <= tui::ScreenWidth && y_ >= 1 && y_ <= tui::ScreenHeight, "a glyph written off the screen");
        ShownCell cell = pen_;
        if (reversed_) std::swap(cell.foreground, cell.background);
        cell.glyph = glyph;
        cells_[tui::CellIndex(x_, y_)] = cell;
        if (x_ == tui::ScreenWidth) wrapPending_ = true;
        else ++x_;
    }

    std::array<ShownCell, tui::ScreenWidth * tui::ScreenHeight> cells_{};
    ShownCell pen_{};
    bool reversed_ = false;  // SGR 7: the colours shown swapped
    bool erasesInBackground_;
    int x_ = 1;
    int y_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;  // as a terminal starts
};

enum class Step : std::uint8_t { Text, Char, Number, LineEnd, Move, TextColour, Background, Clear, Render, Count };

void WriteStep(FuzzedDataProvider& input, Step step) {
    switch (step) {
        case Step::Text: tui::WriteText(input.ConsumeRandomLengthString(300)); return;
        case Step::Char: tui::WriteChar(input.ConsumeIntegral<std::uint8_t>()); return;
        case Step::Number: tui::WriteNumber(input.ConsumeIntegral<long>()); return;
        case Step::LineEnd: tui::WriteLineEnd(); return;
        case Step::Move: tui::MoveCursor(input.ConsumeIntegralInRange(-3, 84), input.ConsumeIntegralInRange(-3, 28)); return;
        case Step::TextColour: tui::SetTextColor(input.ConsumeIntegralInRange(0, 255)); return;
        case Step::Background: tui::SetBackground(input.ConsumeIntegralInRange(0, 255)); return;
        case Step::Clear: tui::ClearScreen(); return;
        case Step::Render:
        case Step::Count: return;
    }
}

tui::Frame CurrentFrame(FuzzedDataProvider& input) {
    tui::Frame frame;
    frame.cells = tui::ScreenCells();
    frame.pointerVisible = input.ConsumeBool();
    frame.pointerX = input.ConsumeIntegralInRange(1, tui::ScreenWidth);
    frame.pointerY = input.ConsumeIntegralInRange(1, tui::ScreenHeight);
    frame.cursorVisible = input.ConsumeBool();
    frame.cursorX = tui::CursorX();
    frame.cursorY = tui::CursorY();
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto mode = static_cast<ColourMode>(input.ConsumeIntegralInRange(0, 3));
    tui::ResetConsole();
    const bool erasesInBackground = input.ConsumeIntegralInRange(0, 3) != 0;
    tui::terminal::Renderer renderer(mode, erasesInBackground);
    Terminal terminal(erasesInBackground);
    bool first = true;
    std::string out;

    const auto render = [&] {
        const tui::Frame next = CurrentFrame(input);
        // The back end redraws everything at the start and after the
        // terminal was resized or given back; in between it sends changes.
        const Redraw redraw = first || input.ConsumeIntegralInRange(0, 15) == 0 ? Redraw::Full : Redraw::Changes;
        out.clear();
        renderer.Render(next, redraw, out);
        terminal.Feed(out);
        terminal.CheckShows(next, mode);
        first = false;
    };

    while (input.remaining_bytes() > 0) {
        const auto step = static_cast<Step>(input.ConsumeIntegralInRange(0, static_cast<int>(Step::Count) - 1));
        if (step == Step::Render) render();
        else WriteStep(input, step);
    }
    render();
    return 0;
}
