// The mouse driver service: the four functions the program calls through
// interrupt 33h on a PC (show and hide the pointer, read the buttons and the
// position, move the pointer), here fed by the back end's pointer reports.
// Positions are in mouse units (tui/backend.h).
#pragma once

#include <cstdint>

#include "tui/backend.h"

namespace tui {

// Functions 1 and 2. Shows and hides nest as with a PC driver: the pointer
// is visible while shows have caught up with hides.
void ShowMousePointer();
void HideMousePointer();

// What function 3 reports: the button state (0: none down) and the position.
struct MouseReading {
    std::uint16_t buttons = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// Function 3: the buttons down, and those pressed since the last reading,
// so a quick click is never lost; where the pointer is. Without a mouse
// attached the driver still answers.
MouseReading ReadMouse();

// Function 4: the pointer to x, y, kept on the screen.
void MoveMousePointer(std::int16_t x, std::int16_t y);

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
