// The mouse driver service: the four functions the program calls through
// interrupt 33h on a PC, here fed by the back end's pointer reports.
// Positions are in mouse units (tui/backend.h).
#pragma once

#include <cstdint>

#include "tui/backend.h"

namespace tui {

struct MouseRegisters {
    std::uint16_t ax = 0;  // function number in, status out
    std::uint16_t bx = 0;  // button state out
    std::int16_t cx = 0;   // x in (function 4) and out (function 3)
    std::int16_t dx = 0;   // y in (function 4) and out (function 3)
};

// The driver's functions, by their number in ax.
inline constexpr std::uint8_t ShowPointer = 1;
inline constexpr std::uint8_t HidePointer = 2;
inline constexpr std::uint8_t ReadPointer = 3;  // button state and position into bx, cx, dx
inline constexpr std::uint8_t MovePointer = 4;  // the pointer to cx, dx

// Calls function regs.ax. Shows and hides nest as with a PC driver: the
// pointer is visible while shows have caught up with hides. Without a mouse
// attached the driver still answers.
void MouseInterrupt(MouseRegisters& regs);

// Used by the console's input pump: a pointer report from the back end.
void AcceptMouseReport(const InputEvent& report);

// The buttons down as of the last report taken.
std::uint8_t ButtonsHeld();

// Where the pointer is drawn, for presenting a frame.
bool PointerVisible();
int PointerColumn();
int PointerRow();

// Back to the state at program start: hidden, in the middle of the screen
// (320, 100) as a PC driver puts it after a reset, no button.
void ResetMouse();

}  // namespace tui
