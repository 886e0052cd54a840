// Writing to the screen: colours, cursor, characters with their control-byte
// actions, wrapping at column 80 and scrolling at row 25.
#include "tui/console.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tui/console_state.h"
#include "tui/mouse_driver.h"

namespace tui {

namespace detail {
ConsoleState Console;
}

using detail::Console;

void SetTextColor(int colour) {
    auto value = static_cast<std::uint8_t>(colour);
    // The cast has already cut the number to a byte: 20 becomes 4 with the blink bit, while 256
    // wraps to 0.
    if (value > 15) value = static_cast<std::uint8_t>((value & 0x0F) | BlinkBit);
    // Only the background bits survive, so a plain colour also ends blinking set earlier.
    Console.attr = static_cast<std::uint8_t>((Console.attr & 0x70) | value);
}

void SetBackground(int colour) {
    // Keeps the text colour and the top bit; from 0x07, colour 9 gives 0x17.
    Console.attr = static_cast<std::uint8_t>((Console.attr & 0x8F) | ((colour & 0x07) << 4));
}

void MoveCursor(int x, int y) {
    if (x < 1 || x > ScreenWidth || y < 1 || y > ScreenHeight) return;
    Console.cursorX = x;
    Console.cursorY = y;
}

namespace {

// The screen moves up one row; the new bottom row is blank in the current colours.
void ScrollUp() {
    auto& cells = Console.cells;
    // The ranges overlap, but copying forwards to a lower place reads each cell before it is
    // overwritten.
    std::copy(cells.begin() + ScreenWidth, cells.end(), cells.begin());
    std::fill(cells.end() - ScreenWidth, cells.end(), Cell{' ', Console.attr});
}

void NextRow() {
    // On the last row the cursor stays put and the text moves instead, so cursorY never passes
    // ScreenHeight here.
    if (Console.cursorY == ScreenHeight) {
        ScrollUp();
    } else {
        ++Console.cursorY;
    }
}

}  // namespace

void WriteChar(std::uint8_t ch) {
    switch (ch) {
        case 7:  // the beep: a terminal in a classroom stays quiet
            return;
        case 8:
            // Erases nothing, and stops at column 1 rather than going back to the row above.
            if (Console.cursorX > 1) --Console.cursorX;
            return;
        case 10:
            // The column is kept; a new line from column 1 needs byte 13 as well, or WriteLineEnd.
            NextRow();
            return;
        case 13:
            Console.cursorX = 1;
            return;
        default:
            break;
    }
    Console.cells[CellIndex(Console.cursorX, Console.cursorY)] = Cell{ch, Console.attr};
    // The wrap comes with the write to the last column, not with the next character, so filling
    // cell (80, 25) scrolls the screen at once.
    if (++Console.cursorX > ScreenWidth) {
        Console.cursorX = 1;
        NextRow();
    }
}

void WriteText(std::string_view text) {
    for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void WriteNumber(long value) { WriteText(Decimal(value)); }

void WriteLineEnd() {
    Console.cursorX = 1;
    NextRow();
}

void ClearScreen() {
    Console.cells.fill(Cell{' ', Console.attr});
    Console.cursorX = 1;
    Console.cursorY = 1;
}

void Present() {
    Frame frame;
    frame.cells = Console.cells;
    frame.pointerVisible = PointerVisible();
    frame.pointerX = PointerColumn();
    frame.pointerY = PointerRow();
    frame.cursorVisible = Console.readingLine;
    frame.cursorX = Console.cursorX;
    frame.cursorY = Console.cursorY;
    CurrentBackend().Present(frame);
}

int CursorX() { return Console.cursorX; }
int CursorY() { return Console.cursorY; }

// Also drops a held-back event and restarts the delivered count at 0, so counts taken earlier from
// InputDelivered no longer compare.
void ResetConsole() { Console = detail::ConsoleState{}; }

}  // namespace tui
