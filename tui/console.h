// Console services: the 80x25 colour text screen with a current text colour,
// background and cursor, and the keyboard. Everything the program shows or
// reads goes through these procedures; they never fail.
//
// The screen reaches the terminal only when the program waits for something
// (a key, a line, a key test, a delay, the end), so drawing a whole screen of
// single-cell writes costs one frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/backend.h"
#include "tui/screen.h"
#include "base/text.h"

namespace tui {

// The longest line ReadLine takes.
inline constexpr std::size_t LineInputLimit = 126;
using InputLine = Text<LineInputLimit>;

// Colours. 0-15 sets the text colour; above 15 gives (n and 15), blinking.
// The background takes the low three bits of its number (9 acts as 1).
void SetTextColor(int colour);
void SetBackground(int colour);

// Moves the cursor to column x, row y (1-based); a position off the screen is ignored.
void MoveCursor(int x, int y);

// Writing at the cursor in the current colours. The cursor advances; past
// column 80 it goes to the next row, past row 25 the screen scrolls up.
// Bytes 7 (beep), 8 (back one column), 10 (next row) and 13 (column 1) act
// and are not shown; every other byte shows as its code page 866 glyph.
void WriteChar(std::uint8_t ch);
void WriteText(std::string_view text);
void WriteNumber(long value);
void WriteLineEnd();

// Fills the screen with spaces in the current colours; cursor to (1, 1).
void ClearScreen();

// Reads a line with echo at the cursor (see line_input.cpp for the editing keys).
InputLine ReadLine();

// Waits for a key and gives one byte; a key without a character code gives 0
// and then its PC scan code at the next read.
std::uint8_t ReadKey();

// True while a key (or the scan code of one) waits; consumes nothing.
bool KeyWaiting();

// Waits `ms` milliseconds; keys typed meanwhile stay waiting.
void Delay(unsigned ms);

// Ends the program as the break key does if it has been pressed; nothing
// else typed is taken. For long work that reads no key, such as a file read.
void BreakIfPressed();

// The number of input events delivered so far (keys into the queue, pointer
// reports to the mouse driver), and a wait with no timeout that sleeps until
// input arrives, unless a key waits or an event has been delivered since the
// count was `seen`. The pointer wait sleeps with it, so that a waiting screen
// costs nothing and no input goes by unlooked at.
std::uint32_t InputDelivered();
void SleepUntilInput(std::uint32_t seen);

// While a button reads as held, takes the pointer reports that have already
// arrived up to its release. The pointer wait does this before it reads the
// mouse, as a PC's driver follows the real button on its own: a release that
// came during the program's pauses then counts, and a button let go is no
// longer taken for a held one.
void TakeArrivedRelease();

// Hands the current frame to the back end now, which sends it on only if
// it differs from the one it showed last.
void Present();

// Where the cursor is (the line input keeps its echo on the screen by it).
int CursorX();
int CursorY();

// Back to the state at program start: light grey on black, blank screen,
// cursor home, no keys waiting, empty line buffer, pointer hidden.
void ResetConsole();

}  // namespace tui
