#include "tui/terminal/renderer.h"

#include <algorithm>

#include "tui/terminal/escape_codes.h"
#include "tui/text.h"

namespace tui::terminal {

namespace {

void AppendNumber(int value, std::string& out) { out += Decimal(value).View(); }

bool PointerOn(const Frame& frame, int x, int y) {
    return frame.pointerVisible && frame.pointerX == x && frame.pointerY == y;
}

// A row to skip at once: the same cells, and the pointer on it in neither frame.
bool RowUnchanged(const Frame& previous, const Frame& next, int y) {
    const auto row = [y](const Frame& frame) { return frame.cells.begin() + static_cast<std::ptrdiff_t>(CellIndex(1, y)); };
    const bool pointerHere = (previous.pointerVisible && previous.pointerY == y) || (next.pointerVisible && next.pointerY == y);
    return !pointerHere && std::equal(row(previous), row(previous) + ScreenWidth, row(next));
}

// The number of code points in a UTF-8 text, for centring it.
int Utf8Length(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

CellStyle StyleOf(const Frame& frame, int x, int y) {
    const Cell cell = frame.cells[CellIndex(x, y)];
    const auto foreground = static_cast<std::uint8_t>(cell.Foreground());
    const auto background = static_cast<std::uint8_t>(cell.Background());
    // The software pointer: the cell under it in swapped colours. A cell of
    // one colour only (a panel's blocks are drawn in the panel's colour on
    // itself) would not change by swapping, so it shows inverted instead.
    if (PointerOn(frame, x, y)) {
        if (foreground == background) {
            const auto inverted = static_cast<std::uint8_t>(background ^ 0x07);
            return {inverted, inverted, cell.Blinking()};
        }
        return {background, foreground, cell.Blinking()};
    }
    return {foreground, background, cell.Blinking()};
}

void Renderer::Render(const Frame& previous, const Frame& next, Redraw redraw, std::string& out) {
    if (redraw == Redraw::Full) {
        out += esc::ResetAttributes;
        out += esc::CursorHome;
        out += esc::ClearScreen;
        pen_.reset();
        atX_ = atY_ = 0;
    }
    bool drewCells = false;
    for (int y = 1; y <= ScreenHeight; ++y) {
        if (redraw == Redraw::Changes && RowUnchanged(previous, next, y)) continue;
        for (int x = 1; x <= ScreenWidth; ++x) {
            const Cell cell = next.cells[CellIndex(x, y)];
            if (redraw == Redraw::Changes && cell == previous.cells[CellIndex(x, y)] &&
                PointerOn(previous, x, y) == PointerOn(next, x, y))
                continue;
            MoveTo(x, y, out);
            SetStyle(StyleOf(next, x, y), out);
            out += GlyphUtf8[cell.ch].view();
            drewCells = true;
            // After the last column the terminal waits to wrap; a move is
            // needed before anything else is written.
            atX_ = x < ScreenWidth ? x + 1 : 0;
        }
    }
    PlaceCursor(previous, next, redraw, drewCells, out);
}

void Renderer::PlaceCursor(const Frame& previous, const Frame& next, Redraw redraw, bool drewCells,
                           std::string& out) {
    const bool wasShown = redraw == Redraw::Changes && previous.cursorVisible;
    if (!next.cursorVisible) {
        if (wasShown || redraw == Redraw::Full) out += esc::HideCursor;
        return;
    }
    const bool moved = !wasShown || previous.cursorX != next.cursorX || previous.cursorY != next.cursorY;
    if (drewCells || moved) MoveTo(next.cursorX, next.cursorY, out);
    if (!wasShown) out += esc::ShowCursor;
}

void Renderer::MoveTo(int x, int y, std::string& out) {
    if (x == atX_ && y == atY_) return;
    out += esc::Csi;
    AppendNumber(y, out);
    out += ';';
    AppendNumber(x, out);
    out += esc::CursorPositionFinal;
    atX_ = x;
    atY_ = y;
}

void Renderer::SetStyle(const CellStyle& style, std::string& out) {
    if (pen_ == style) return;
    out += esc::Csi;
    bool first = true;
    const auto separate = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (!pen_) {  // colours not known: start from the terminal's defaults
        out += esc::SgrReset;
        first = false;
    }
    if (!pen_ || pen_->foreground != style.foreground) {
        separate();
        AppendColour(style.foreground, false, out);
    }
    if (!pen_ || pen_->background != style.background) {
        separate();
        AppendColour(style.background, true, out);
    }
    if (pen_ ? pen_->blinking != style.blinking : style.blinking) {
        separate();
        out += style.blinking ? esc::SgrBlinkOn : esc::SgrBlinkOff;
    }
    out += esc::SgrFinal;
    pen_ = style;
}

void Renderer::AppendColour(int colour, bool background, std::string& out) const {
    switch (mode_) {
        case ColourMode::TrueColour: {
            const Rgb rgb = VgaPalette[static_cast<std::size_t>(colour)];
            out += background ? esc::SgrBackgroundRgb : esc::SgrForegroundRgb;
            AppendNumber(rgb.red, out);
            out += ';';
            AppendNumber(rgb.green, out);
            out += ';';
            AppendNumber(rgb.blue, out);
            return;
        }
        case ColourMode::Palette256:
            out += background ? esc::SgrBackgroundIndexed : esc::SgrForegroundIndexed;
            AppendNumber(VgaToXterm256[static_cast<std::size_t>(colour)], out);
            return;
        case ColourMode::Ansi16:
        case ColourMode::Ansi16OwnPalette:
            AppendNumber(Ansi16Number(mode_, colour, background), out);
            return;
    }
}

void Renderer::RenderSizeNotice(int columns, int rows, std::string& out) {
    out += esc::ResetAttributes;
    out += esc::HideCursor;
    out += esc::CursorHome;
    out += esc::ClearScreen;
    pen_.reset();
    const int x = std::max(1, (columns - Utf8Length(SizeNoticeText)) / 2 + 1);
    const int y = std::max(1, (rows + 1) / 2);
    atX_ = atY_ = 0;
    MoveTo(x, y, out);
    out += SizeNoticeText;
    atX_ = atY_ = 0;
}

}  // namespace tui::terminal
