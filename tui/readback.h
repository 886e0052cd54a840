// What the tests read back of the machine's state. The program never reads
// it: it writes the screen without looking at it again, and the machine's own
// tick count is the system's, not the program's. Only tests include this.
#pragma once

#include <cstdint>

#include "tui/console_state.h"
#include "tui/screen.h"

namespace tui {

// The console's screen and current colours, as written so far.
inline Cell CellAt(int x, int y) { return detail::Console.cells[CellIndex(x, y)]; }
inline const CellGrid& ScreenCells() { return detail::Console.cells; }
inline std::uint8_t TextAttr() { return detail::Console.attr; }

// The ticks the machine's own handler (MachineTick) has counted.
std::uint32_t MachineTickCount();

}  // namespace tui
