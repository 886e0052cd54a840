#include "tui/terminal/renderer.h"

#include <algorithm>

#include "base/cp866.h"
#include "tui/terminal/escape_codes.h"

namespace tui::terminal {

namespace {

void AppendNumber(int value, Sequence& out) { out.Append(Decimal(value)); }

// CSI n final, with the number left out where it is 1 (every terminal takes
// a missing number as 1 in these sequences).
void AppendCsi(int n, char final, Sequence& out) {
    out.Append(esc::Csi);
    if (n != 1) AppendNumber(n, out);
    out.Append(final);
}

// The parameters of one SGR sequence, a ';' between each two.
class SgrParameters {
public:
    explicit SgrParameters(Sequence& sgr) : sgr_(sgr) { sgr_.Append(esc::Csi); }
    // Where the next parameter goes.
    Sequence& Next() {
        if (!first_) sgr_.Append(';');
        first_ = false;
        return sgr_;
    }
    void End() { sgr_.Append(esc::SgrFinal); }

private:
    Sequence& sgr_;
    bool first_ = true;
};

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

namespace {

// The colours of a cell as the cell alone has them.
CellStyle ColoursOf(const Cell& cell) {
    return {static_cast<std::uint8_t>(cell.Foreground()), static_cast<std::uint8_t>(cell.Background()), cell.Blinking()};
}

// The software pointer: the cell under it in swapped colours. A cell of one
// colour only (a panel's blocks are drawn in the panel's colour on itself)
// would not change by swapping, so it shows inverted instead.
CellStyle UnderPointer(const CellStyle& style) {
    if (style.foreground == style.background) {
        const auto inverted = static_cast<std::uint8_t>(style.background ^ 0x07);
        return {inverted, inverted, style.blinking};
    }
    return {style.background, style.foreground, style.blinking};
}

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

bool OnScreen(int x, int y) { return x >= 1 && x <= ScreenWidth && y >= 1 && y <= ScreenHeight; }

// CUP: CSI row ; column H, each number left out where it is 1.
Sequence AbsoluteMove(int toX, int toY) {
    Sequence move;
    move.Append(esc::Csi);
    if (toY != 1 || toX != 1) AppendNumber(toY, move);
    if (toX != 1) {
        move.Append(';');
        AppendNumber(toX, move);
    }
    move.Append(esc::CursorPositionFinal);
    return move;
}

// To row `toY` in the same column: line feeds down a few rows, else VPA.
void AppendRowMove(int fromY, int toY, Sequence& path) {
    Sequence row;
    AppendCsi(toY, esc::RowFinal, row);
    const int down = toY - fromY;
    if (down > 0 && static_cast<std::size_t>(down) <= row.Size()) {
        for (int i = 0; i < down; ++i) path.Append(esc::LineFeed);
    } else {
        path.Append(row);
    }
}

// To column `toX` in the same row: a carriage return to column 1, else the
// shorter of CHA and CUF or CUB.
void AppendColumnMove(int fromX, int toX, Sequence& path) {
    if (toX == 1) {
        path.Append(esc::CarriageReturn);
        return;
    }
    Sequence absolute;
    AppendCsi(toX, esc::ColumnFinal, absolute);
    Sequence relative;
    AppendCsi(toX > fromX ? toX - fromX : fromX - toX, toX > fromX ? esc::CursorForwardFinal : esc::CursorBackFinal,
              relative);
    path.Append(relative.Size() < absolute.Size() ? relative : absolute);
}

// The shortest of: the absolute position (CUP); or a carriage return where
// a wrap is pending, then the row, then the column. Only CUP when the
// position (x or y 0) is not known.
void AppendShortestMove(int fromX, int fromY, bool pending, int toX, int toY, Sequence& out) {
    const Sequence absolute = AbsoluteMove(toX, toY);
    if (fromY == 0 || fromX == 0) {
        out.Append(absolute);
        return;
    }
    Sequence path;
    int column = fromX;
    if (pending) {
        path.Append(esc::CarriageReturn);
        column = 1;
    }
    if (toY != fromY) AppendRowMove(fromY, toY, path);
    if (toX != column) AppendColumnMove(column, toX, path);
    out.Append(path.Size() < absolute.Size() ? path : absolute);
}

}  // namespace

CellStyle StyleOf(const Frame& frame, int x, int y) {
    const CellStyle style = ColoursOf(frame.cells[CellIndex(x, y)]);
    return PointerOn(frame, x, y) ? UnderPointer(style) : style;
}

void Renderer::SetWindow(int columns, int rows) {
    wideWindow_ = columns > ScreenWidth;
    largerWindow_ = wideWindow_ || rows > ScreenHeight;
}

void Renderer::Render(const Frame& next, Redraw redraw, std::string& out) {
    const Looks want = WantedLooks(next);
    if (redraw == Redraw::Full) Clear(want, out);
    for (int y = 1; y <= ScreenHeight; ++y) DrawRow(y, want[static_cast<std::size_t>(y - 1)], out);
    PlaceCursor(next, out);
}

// What every cell of `next` is to look like. The cells alone say it for all
// but two, which are looked at again: the pointer's, in the colours it
// swaps, and the text cursor's, which is always written as its glyph.
Renderer::Looks Renderer::WantedLooks(const Frame& next) {
    Looks want;
    for (int y = 1; y <= ScreenHeight; ++y) {
        Row& row = want[static_cast<std::size_t>(y - 1)];
        for (int x = 1; x <= ScreenWidth; ++x) {
            const Cell cell = next.cells[CellIndex(x, y)];
            row[static_cast<std::size_t>(x - 1)] = LookFrom(cell.ch, ColoursOf(cell), false);
        }
    }
    const auto lookAgain = [&](int x, int y) {
        if (OnScreen(x, y)) want[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)] = LookOf(next, x, y);
    };
    if (next.pointerVisible) lookAgain(next.pointerX, next.pointerY);
    if (next.cursorVisible) lookAgain(next.cursorX, next.cursorY);
    return want;
}

// Clears the whole terminal in the colour most blanks of the frame have, so
// that only the other cells need sending. A clear erases the whole window,
// so where it is larger than the screen, the colour is the one the first
// frame was cleared in: the cells beyond the screen keep it from one full
// redraw to the next.
void Renderer::Clear(const Looks& want, std::string& out) {
    std::array<int, 16> blanks{};
    for (const Row& row : want)
        for (const CellLook& look : row)
            if (look.kind == CellLook::Kind::Blank) ++blanks[look.style.background];
    const int commonest = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    if (!beyond_) beyond_ = commonest;
    const int colour = largerWindow_ ? *beyond_ : commonest;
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
                drawable = PenMatchesLook(want[at(column)]);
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
// In a window wider than the screen an erase to the end of the row erases
// the cells beyond it too, so it serves only for their own colour.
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
    Sequence erase;
    AppendCsi(count, esc::EraseCharactersFinal, erase);
    const bool erases = erasesInBackground_;
    const std::size_t characters =
        erases && count >= 2 ? erase.Size() + (more ? MoveCost(x, false, next) : 0) : spaces + 1;
    const bool lineRecoloursBeyond = wideWindow_ && beyond_ != blank.style.background;
    const std::size_t line =
        erases && end == ScreenWidth && !lineRecoloursBeyond ? esc::EraseToEndOfLine.size() : spaces + 1;

    SetBlankColour(blank.style.background, out);
    if (line <= spaces && line <= characters) {
        out += esc::EraseToEndOfLine;
        for (int column = x; column <= ScreenWidth; ++column) shown_[CellIndex(column, y)] = blank;
        x = ScreenWidth + 1;
    } else if (characters < spaces) {
        out += erase.View();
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
    Sequence move;
    AppendShortestMove(atX_, atY_, wrapPending_, x, y, move);
    out += move.View();
    atX_ = x;
    atY_ = y;
    wrapPending_ = false;
}

// The bytes of the shortest move along the row the cursor is on.
std::size_t Renderer::MoveCost(int fromX, bool pending, int toX) const {
    Sequence move;
    AppendShortestMove(fromX, atY_, pending, toX, atY_, move);
    return move.Size();
}

// The pen draws a glyph in `style` as it is: with its colours, or with
// them swapped in reverse video.
bool Renderer::PenMatchesStyle(const CellStyle& style) const {
    if (!pen_ || pen_->blinking != style.blinking) return false;
    return pen_->reversed ? pen_->foreground == style.background && pen_->background == style.foreground
                          : pen_->foreground == style.foreground && pen_->background == style.background;
}

// The pen draws `look` as it is: a blank needs its background without
// blinking or reverse video, a glyph its style.
bool Renderer::PenMatchesLook(const CellLook& look) const {
    if (!pen_) return false;
    switch (look.kind) {
        case CellLook::Kind::Blank:
            return pen_->background == look.style.background && !pen_->blinking && !pen_->reversed;
        case CellLook::Kind::Glyph: return PenMatchesStyle(look.style);
        case CellLook::Kind::Unknown: return false;
    }
    return false;
}

// The colours as they are, or where shorter (the pointer cell, next to its
// neighbours in the colours it swaps) the swapped pair in reverse video.
// Reverse video shows a colour asked as text in the background and the
// other way round, which every colour is asked alike for (AskedColour).
void Renderer::SetStyle(const CellStyle& style, std::string& out) {
    if (PenMatchesStyle(style)) return;
    Sequence plain;
    Sequence swapped;
    const Pen plainPen = PenChange({style.foreground, style.background, style.blinking, false}, true, plain);
    const Pen swappedPen = PenChange({style.background, style.foreground, style.blinking, true}, true, swapped);
    const bool swap = swapped.Size() < plain.Size();
    out += swap ? swapped.View() : plain.View();
    pen_ = swap ? swappedPen : plainPen;
}

// A blank needs only its background, no blinking and no reverse video (in
// which terminals erase differently).
void Renderer::SetBlankColour(int colour, std::string& out) {
    if (pen_ && pen_->background == colour && !pen_->blinking && !pen_->reversed) return;
    Sequence sgr;
    pen_ = PenChange({pen_ ? pen_->foreground : -1, colour, false, false}, false, sgr);
    out += sgr.View();
}

// Appends the shorter of two ways to the colours `wanted`: the changes from
// the current pen, or a reset followed by the colours wanted (the only way
// from a pen not known); gives the pen that results. Without
// `exactForeground` the text colour may stay what it is, or become the
// default after a reset.
Renderer::Pen Renderer::PenChange(const Pen& wanted, bool exactForeground, Sequence& out) const {
    Pen result = wanted;
    Sequence reset;
    AppendSgr(std::nullopt, wanted, exactForeground, reset);
    if (!pen_) {
        if (!exactForeground) result.foreground = -1;
        out.Append(reset);
        return result;
    }
    Sequence changes;
    AppendSgr(*pen_, wanted, exactForeground, changes);
    const bool resets = reset.Size() < changes.Size();
    if (!exactForeground) result.foreground = resets ? -1 : pen_->foreground;
    out.Append(resets ? reset : changes);
    return result;
}

// The SGR sequence from pen `from` to `to`, or with `from` empty a reset and
// then `to`. Without `exactForeground` the text colour is left out.
void Renderer::AppendSgr(std::optional<Pen> from, const Pen& to, bool exactForeground, Sequence& sgr) const {
    SgrParameters parameters(sgr);
    if (!from) parameters.Next().Append(esc::SgrReset);
    const Pen base = from.value_or(Pen{});
    if (exactForeground && base.foreground != to.foreground) AppendColour(to.foreground, false, parameters.Next());
    if (base.background != to.background) AppendColour(to.background, true, parameters.Next());
    if (base.blinking != to.blinking) parameters.Next().Append(to.blinking ? esc::SgrBlinkOn : esc::SgrBlinkOff);
    if (base.reversed != to.reversed) parameters.Next().Append(to.reversed ? esc::SgrReverseOn : esc::SgrReverseOff);
    parameters.End();
}

void Renderer::AppendColour(int colour, bool background, Sequence& out) const {
    switch (mode_) {
        case ColourMode::TrueColour: {
            const Rgb rgb = VgaPalette[static_cast<std::size_t>(colour)];
            out.Append(background ? esc::SgrBackgroundRgb : esc::SgrForegroundRgb);
            AppendNumber(rgb.red, out);
            out.Append(';');
            AppendNumber(rgb.green, out);
            out.Append(';');
            AppendNumber(rgb.blue, out);
            return;
        }
        case ColourMode::Palette256:
            out.Append(background ? esc::SgrBackgroundIndexed : esc::SgrForegroundIndexed);
            AppendNumber(VgaToXterm256[static_cast<std::size_t>(colour)], out);
            return;
        case ColourMode::Ansi16:
        case ColourMode::Ansi16OwnPalette:
            AppendNumber(Ansi16Number(mode_, colour, background), out);
            return;
    }
}

void Renderer::RenderSizeNotice(int columns, int rows, std::string_view notice, std::string& out) {
    out += esc::ResetAttributes;
    out += esc::HideCursor;
    out += esc::CursorHome;
    out += esc::ClearScreen;
    pen_.reset();
    cursorShown_ = false;
    shown_.fill(CellLook{});  // anything: the next frame is drawn in full
    const int x = std::max(1, (columns - Utf8Length(notice)) / 2 + 1);
    const int y = std::max(1, (rows + 1) / 2);
    atX_ = atY_ = 0;
    wrapPending_ = false;
    MoveTo(x, y, out);
    out += notice;
    atX_ = atY_ = 0;
}

}  // namespace tui::terminal
