#include "tui/terminal/renderer.h"

#include <algorithm>

#include "tui/terminal/escape_codes.h"
#include "tui/text.h"

namespace tui::terminal {

namespace {

constexpr std::uint8_t FullBlock = 0xDB;

void AppendNumber(int value, std::string& out) { out += Decimal(value).View(); }

// CSI n final, with the number left out where it is 1 (every terminal takes
// a missing number as 1 in these sequences).
void AppendCsi(int n, char final, std::string& out) {
    out += esc::Csi;
    if (n != 1) AppendNumber(n, out);
    out += final;
}

bool PointerOn(const Frame& frame, int x, int y) {
    return frame.pointerVisible && frame.pointerX == x && frame.pointerY == y;
}

// The number of code points in a UTF-8 text, for centring it.
int Utf8Length(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr CellLook Blank(int colour) {
    return {CellLook::Kind::Blank, ' ', CellStyle{0, static_cast<std::uint8_t>(colour), false}};
}

// Whether a cell that shows `shown` already looks like `wanted`: the same
// look, or a written space or full block where a blank of its colour is wanted.
bool LooksLike(const CellLook& shown, const CellLook& wanted) {
    if (shown == wanted) return wanted.kind != CellLook::Kind::Unknown;
    if (wanted.kind != CellLook::Kind::Blank || shown.kind != CellLook::Kind::Glyph || shown.style.blinking) return false;
    const int colour = wanted.style.background;
    return (shown.glyph == ' ' && shown.style.background == colour) ||
           (shown.glyph == FullBlock && shown.style.foreground == colour);
}

std::size_t BytesOf(const CellLook& look) {
    return look.kind == CellLook::Kind::Glyph ? GlyphUtf8[look.glyph].length : 1;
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

namespace {

constexpr CellLook LookFrom(std::uint8_t glyph, const CellStyle& style, bool underCursor) {
    if (!style.blinking && !underCursor) {
        if (glyph == ' ') return Blank(style.background);
        if (glyph == FullBlock) return Blank(style.foreground);
    }
    return {CellLook::Kind::Glyph, glyph, style};
}

CellLook LookOf(const Frame& frame, int x, int y) {
    const bool underCursor = frame.cursorVisible && frame.cursorX == x && frame.cursorY == y;
    return LookFrom(frame.cells[CellIndex(x, y)].ch, StyleOf(frame, x, y), underCursor);
}

}  // namespace

void Renderer::Render(const Frame& next, Redraw redraw, std::string& out) {
    std::array<Row, ScreenHeight> want;
    for (int y = 1; y <= ScreenHeight; ++y) {
        Row& row = want[static_cast<std::size_t>(y - 1)];
        for (int x = 1; x <= ScreenWidth; ++x) {
            const Cell cell = next.cells[CellIndex(x, y)];
            row[static_cast<std::size_t>(x - 1)] =
                LookFrom(cell.ch,
                         {static_cast<std::uint8_t>(cell.Foreground()), static_cast<std::uint8_t>(cell.Background()), cell.Blinking()},
                         false);
        }
    }
    // The two cells that are not as the cells alone say.
    const auto recheck = [&](bool shown, int x, int y) {
        if (shown && x >= 1 && x <= ScreenWidth && y >= 1 && y <= ScreenHeight)
            want[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)] = LookOf(next, x, y);
    };
    recheck(next.pointerVisible, next.pointerX, next.pointerY);
    recheck(next.cursorVisible, next.cursorX, next.cursorY);
    if (redraw == Redraw::Full) Clear(want.data(), out);
    for (int y = 1; y <= ScreenHeight; ++y) DrawRow(y, want[static_cast<std::size_t>(y - 1)], out);
    PlaceCursor(next, out);
}

// Clears the whole terminal in the colour most blanks of the frame have, so
// that only the other cells need sending.
void Renderer::Clear(const Row* rows, std::string& out) {
    std::array<int, 16> blanks{};
    for (int y = 0; y < ScreenHeight; ++y)
        for (const CellLook& look : rows[y])
            if (look.kind == CellLook::Kind::Blank) ++blanks[look.style.background];
    const int colour = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    pen_.reset();
    if (erasesInBackground_) {
        SetBlankColour(colour, out);
        out += esc::ClearScreen;
        shown_.fill(Blank(colour));
    } else {
        out += esc::ResetAttributes;
        out += esc::ClearScreen;
        pen_ = Pen{};
        shown_.fill(CellLook{});  // the terminal's own background, which is none of the frame's
    }
    atX_ = atY_ = 0;
    wrapPending_ = false;
    cursorShown_.reset();
}

// Sends the cells of row `y` that do not yet look as wanted, from left to
// right; cells in between are written over where that is shorter than a move.
void Renderer::DrawRow(int y, const Row& want, std::string& out) {
    std::array<bool, ScreenWidth> dirty{};
    int x = 0;
    for (int column = ScreenWidth; column >= 1; --column) {
        const auto i = static_cast<std::size_t>(column - 1);
        dirty[i] = !LooksLike(shown_[CellIndex(column, y)], want[i]);
        if (dirty[i]) x = column;
    }
    if (x == 0) return;
    const auto at = [](int column) { return static_cast<std::size_t>(column - 1); };
    while (x <= ScreenWidth) {
        MoveTo(x, y, out);
        int resume = x + 1;  // the first cell not dealt with yet
        if (want[at(x)].kind == CellLook::Kind::Blank) {
            resume = x;
            EraseOrFill(y, want, dirty, resume, out);
        } else {
            Put(y, want[at(x)], out);
        }
        int next = resume;
        while (next <= ScreenWidth && !dirty[at(next)]) ++next;
        if (next > ScreenWidth) return;
        if (!wrapPending_ && atX_ == resume) {
            std::size_t bridge = 0;
            bool drawable = true;
            for (int column = resume; column < next && drawable; ++column) {
                drawable = PenDraws(want[at(column)]);
                bridge += BytesOf(want[at(column)]);
            }
            if (drawable && bridge <= MoveCost(atX_, false, next)) {
                std::fill(dirty.begin() + resume - 1, dirty.begin() + next - 1, true);
                next = resume;
            }
        }
        x = next;
    }
}

// At `x` (where the cursor is) a run of blanks of one colour starts: sends
// the dirty ones in it as spaces, as an erase of characters or as an erase
// to the end of the row, whichever is shortest with the move that follows.
// Leaves `x` at the first cell after those dealt with.
void Renderer::EraseOrFill(int y, const Row& want, const std::array<bool, ScreenWidth>& dirty, int& x, std::string& out) {
    const auto at = [](int column) { return static_cast<std::size_t>(column - 1); };
    const CellLook blank = want[at(x)];
    int end = x;
    while (end < ScreenWidth && want[at(end + 1)] == blank) ++end;
    int last = x;
    for (int column = x; column <= end; ++column)
        if (dirty[at(column)]) last = column;
    int next = last + 1;
    while (next <= ScreenWidth && !dirty[at(next)]) ++next;
    const bool more = next <= ScreenWidth;
    const int count = last - x + 1;

    const std::size_t spaces = static_cast<std::size_t>(count) + (more ? MoveCost(last + 1, false, next) : 0);
    std::string erase;
    AppendCsi(count, esc::EraseCharactersFinal, erase);
    const bool erases = erasesInBackground_;
    const std::size_t characters =
        erases && count >= 2 ? erase.size() + (more ? MoveCost(x, false, next) : 0) : spaces + 1;
    const std::size_t line = erases && end == ScreenWidth ? esc::EraseToEndOfLine.size() : spaces + 1;

    SetBlankColour(blank.style.background, out);
    if (line <= spaces && line <= characters) {
        out += esc::EraseToEndOfLine;
        for (int column = x; column <= ScreenWidth; ++column) shown_[CellIndex(column, y)] = blank;
        x = ScreenWidth + 1;
    } else if (characters < spaces) {
        out += erase;
        for (int column = x; column <= last; ++column) shown_[CellIndex(column, y)] = blank;
        x = last + 1;
    } else {
        for (int column = x; column <= last; ++column) Put(y, blank, out);
        x = last + 1;
    }
}

// Writes one cell at the cursor, which then advances.
void Renderer::Put(int y, const CellLook& look, std::string& out) {
    if (look.kind == CellLook::Kind::Blank) {
        SetBlankColour(look.style.background, out);
        out += ' ';
    } else {
        SetStyle(look.style, out);
        out += GlyphUtf8[look.glyph].view();
    }
    shown_[CellIndex(atX_, y)] = look;
    // After the last column the terminal waits to wrap: only a carriage
    // return or an absolute move is sure to act alike everywhere then.
    if (atX_ == ScreenWidth) wrapPending_ = true;
    else ++atX_;
}

void Renderer::PlaceCursor(const Frame& next, std::string& out) {
    if (!next.cursorVisible) {
        if (cursorShown_ != false) out += esc::HideCursor;
        cursorShown_ = false;
        return;
    }
    MoveTo(next.cursorX, next.cursorY, out);
    if (cursorShown_ != true) out += esc::ShowCursor;
    cursorShown_ = true;
}

void Renderer::MoveTo(int x, int y, std::string& out) {
    if (!wrapPending_ && x == atX_ && y == atY_) return;
    AppendMove(atX_, atY_, wrapPending_, x, y, out);
    atX_ = x;
    atY_ = y;
    wrapPending_ = false;
}

// The bytes of the shortest move along the row the cursor is on.
std::size_t Renderer::MoveCost(int fromX, bool pending, int toX) const {
    std::string move;
    AppendMove(fromX, atY_, pending, toX, atY_, move);
    return move.size();
}

// The shortest of: the absolute position (CUP); or a carriage return where
// a wrap is pending, then the row by line feeds or VPA, then the column by
// a carriage return, CHA, CUF or CUB. Only CUP when the position is unknown.
void Renderer::AppendMove(int fromX, int fromY, bool pending, int toX, int toY, std::string& out) const {
    std::string best;
    best += esc::Csi;
    if (toY != 1 || toX != 1) AppendNumber(toY, best);
    if (toX != 1) {
        best += ';';
        AppendNumber(toX, best);
    }
    best += esc::CursorPositionFinal;
    if (fromY != 0 && fromX != 0) {
        std::string path;
        int column = fromX;
        if (pending) {
            path += esc::CarriageReturn;
            column = 1;
        }
        if (toY != fromY) {
            std::string row;
            AppendCsi(toY, esc::RowFinal, row);
            const int down = toY - fromY;
            if (down > 0 && static_cast<std::size_t>(down) <= row.size()) path.append(static_cast<std::size_t>(down), esc::LineFeed);
            else path += row;
        }
        if (toX != column) {
            std::string across;
            if (toX == 1) {
                across = esc::CarriageReturn;
            } else {
                AppendCsi(toX, esc::ColumnFinal, across);
                std::string relative;
                AppendCsi(toX > column ? toX - column : column - toX,
                          toX > column ? esc::CursorForwardFinal : esc::CursorBackFinal, relative);
                if (relative.size() < across.size()) across = relative;
            }
            path += across;
        }
        if (path.size() < best.size()) best = path;
    }
    out += best;
}

// The pen shows a glyph in `style`: its colours as they are, or swapped in
// reverse video.
bool Renderer::PenShows(const CellStyle& style) const {
    if (!pen_ || pen_->blinking != style.blinking) return false;
    return pen_->reversed ? pen_->foreground == style.background && pen_->background == style.foreground
                          : pen_->foreground == style.foreground && pen_->background == style.background;
}

// The colours as they are, or where shorter (the pointer cell, next to its
// neighbours in the colours it swaps) the swapped pair in reverse video.
// Reverse video shows a colour asked as text in the background and the
// other way round, which every colour is asked alike for (AskedColour).
void Renderer::SetStyle(const CellStyle& style, std::string& out) {
    if (PenShows(style)) return;
    plain_.clear();
    Pen pen = PenChange({style.foreground, style.background, style.blinking, false}, true, plain_);
    std::string_view sgr = plain_;
    swapped_.clear();
    const Pen swappedPen = PenChange({style.background, style.foreground, style.blinking, true}, true, swapped_);
    if (swapped_.size() < plain_.size()) {
        sgr = swapped_;
        pen = swappedPen;
    }
    out += sgr;
    pen_ = pen;
}

// A blank needs only its background, no blinking and no reverse video (in
// which terminals erase differently).
void Renderer::SetBlankColour(int colour, std::string& out) {
    if (pen_ && pen_->background == colour && !pen_->blinking && !pen_->reversed) return;
    pen_ = PenChange({pen_ ? pen_->foreground : -1, colour, false, false}, false, out);
}

bool Renderer::PenDraws(const CellLook& look) const {
    if (!pen_) return false;
    switch (look.kind) {
        case CellLook::Kind::Blank:
            return pen_->background == look.style.background && !pen_->blinking && !pen_->reversed;
        case CellLook::Kind::Glyph: return PenShows(look.style);
        case CellLook::Kind::Unknown: return false;
    }
    return false;
}

// Appends the shorter of the changes from the current colours and a reset
// followed by the colours wanted; gives the pen that results. Without
// `exactForeground` the text colour may stay what it is (or become the
// default).
Renderer::Pen Renderer::PenChange(const Pen& pen, bool exactForeground, std::string& out) const {
    const auto build = [&](bool reset, std::string& sgr) {
        const Pen from = reset || !pen_ ? Pen{} : *pen_;
        bool first = true;
        const auto separate = [&] {
            if (!first) sgr += ';';
            first = false;
        };
        sgr += esc::Csi;
        if (reset || !pen_) {
            sgr += esc::SgrReset;
            first = false;
        }
        if (exactForeground && from.foreground != pen.foreground) {
            separate();
            AppendColour(pen.foreground, false, sgr);
        }
        if (from.background != pen.background) {
            separate();
            AppendColour(pen.background, true, sgr);
        }
        if (from.blinking != pen.blinking) {
            separate();
            sgr += pen.blinking ? esc::SgrBlinkOn : esc::SgrBlinkOff;
        }
        if (from.reversed != pen.reversed) {
            separate();
            sgr += pen.reversed ? esc::SgrReverseOn : esc::SgrReverseOff;
        }
        sgr += esc::SgrFinal;
    };
    changes_.clear();
    build(false, changes_);
    Pen result{exactForeground ? pen.foreground : (pen_ ? pen_->foreground : -1), pen.background, pen.blinking,
               pen.reversed};
    std::string_view sgr = changes_;
    if (pen_) {
        reset_.clear();
        build(true, reset_);
        if (reset_.size() < changes_.size()) {
            sgr = reset_;
            if (!exactForeground) result.foreground = -1;
        }
    }
    out += sgr;
    return result;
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
    cursorShown_ = false;
    shown_.fill(CellLook{});  // anything: the next frame is drawn in full
    const int x = std::max(1, (columns - Utf8Length(SizeNoticeText)) / 2 + 1);
    const int y = std::max(1, (rows + 1) / 2);
    atX_ = atY_ = 0;
    wrapPending_ = false;
    MoveTo(x, y, out);
    out += SizeNoticeText;
    atX_ = atY_ = 0;
}

}  // namespace tui::terminal
