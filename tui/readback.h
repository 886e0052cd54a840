// What the tests read back of the machine's state. The program never reads
// it: it writes the screen without looking at it again, and the machine's own
// tick count is the system's, not the program's. Only tests include this.
#pragma once

#include <cstdint>

#include "tui/screen.h"

namespace tui {

// The console's screen and current colours, as written so far.
Cell CellAt(int x, int y);
const CellGrid& ScreenCells();
std::uint8_t TextAttr();

// The ticks the machine's own handler (MachineTick) has counted.
std::uint32_t MachineTickCount();

}  // namespace tui
