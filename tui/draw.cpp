#include "tui/draw.h"

#include "tui/colours.h"
#include "tui/console.h"

namespace tui {

namespace {

// Positions of the six characters in a frame text.
constexpr std::size_t TopLeft = 0;
constexpr std::size_t TopRight = 1;
constexpr std::size_t BottomLeft = 2;
constexpr std::size_t BottomRight = 3;
constexpr std::size_t Horizontal = 4;
constexpr std::size_t Vertical = 5;

constexpr std::uint8_t Space = 0x20;

constexpr unsigned PressedLookMs = 300;

// One cell: move there and write one character, so nothing ever wraps.
void PutCell(int x, int y, std::uint8_t ch) {
    MoveCursor(x, y);
    WriteChar(ch);
}

std::uint8_t FrameChar(std::string_view frameChars, std::size_t which) {
    return static_cast<std::uint8_t>(frameChars[which]);
}

// The caption's first column on a raised face: (x1 + x2 - length) / 2 with a
// half rounded away from zero. It deliberately is not the centre of the face
// cells, which would stand half a cell further right.
int CaptionColumn(int x1, int x2, std::string_view caption) {
    const int doubled = x1 + x2 - static_cast<int>(caption.size());
    return doubled >= 0 ? (doubled + 1) / 2 : -((1 - doubled) / 2);
}

}  // namespace

void FillRect(std::uint8_t ch, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour) {
    SetTextColor(colour);
    // Column by column, each from top to bottom.
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) PutCell(x, y, ch);
}

void DrawFrame(std::string_view frameChars, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               int colour) {
    SetTextColor(colour);
    // Corners first; in a frame one cell wide or high the later ones win.
    PutCell(x1, y1, FrameChar(frameChars, TopLeft));
    PutCell(x1, y2, FrameChar(frameChars, BottomLeft));
    PutCell(x2, y1, FrameChar(frameChars, TopRight));
    PutCell(x2, y2, FrameChar(frameChars, BottomRight));
    for (int x = x1 + 1; x <= x2 - 1; ++x) PutCell(x, y1, FrameChar(frameChars, Horizontal));
    for (int x = x1 + 1; x <= x2 - 1; ++x) PutCell(x, y2, FrameChar(frameChars, Horizontal));
    for (int y = y1 + 1; y <= y2 - 1; ++y) PutCell(x1, y, FrameChar(frameChars, Vertical));
    for (int y = y1 + 1; y <= y2 - 1; ++y) PutCell(x2, y, FrameChar(frameChars, Vertical));
}

void DrawCustomPanel(std::uint8_t fillChar, std::string_view frameChars, std::int16_t x1, std::int16_t y1,
                     std::int16_t x2, std::int16_t y2, int background, int frameColour) {
    SetBackground(background);
    // The fill takes the background's number as its text colour, so full
    // blocks make a solid area of that colour.
    FillRect(fillChar, x1, y1, x2, y2, background);
    DrawFrame(frameChars, x1, y1, x2, y2, frameColour);
}

void DrawPanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int background, int frameColour) {
    DrawCustomPanel(FullBlock, DoubleFrame, x1, y1, x2, y2, background, frameColour);
}

void DrawButton(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int background,
                std::string_view caption) {
    SetBackground(background);
    FillRect(FullBlock, x1, y1, x2, y1, Blue);
    // The shadow stands one column right of the face: under it, and beside it.
    FillRect(UpperHalfBlock, static_cast<std::int16_t>(x1 + 1), y2, static_cast<std::int16_t>(x2 + 1), y2,
             LightBlue);
    FillRect(LowerHalfBlock, static_cast<std::int16_t>(x2 + 1), y1, static_cast<std::int16_t>(x2 + 1), y1,
             LightBlue);
    SetBackground(LightBlue);
    MoveCursor(CaptionColumn(x1, x2, caption), y1);
    SetTextColor(White);
    WriteText(caption);
}

void DrawButtonPressed(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int background,
                       std::string_view caption) {
    SetBackground(background);
    // The face sinks one column right into its shadow, and the shadow goes.
    FillRect(FullBlock, static_cast<std::int16_t>(x1 + 1), y1, static_cast<std::int16_t>(x2 + 1), y1, Red);
    FillRect(Space, static_cast<std::int16_t>(x1 + 1), y2, static_cast<std::int16_t>(x2 + 1), y2, LightBlue);
    FillRect(Space, x1, y1, x1, y1, LightBlue);
    SetBackground(Red);
    MoveCursor(CaptionColumn(x1, x2, caption) + 1, y1);
    SetTextColor(Yellow);
    WriteText(caption);
    Delay(PressedLookMs);
}

}  // namespace tui
