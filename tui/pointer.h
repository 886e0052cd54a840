// Pointer input: the mouse driver wrapped in three small operations, and the
// one wait that all picking goes through. While it waits the arrow keys move
// the pointer, so the whole program can be worked from the keyboard alone.
#pragma once

#include <cstdint>

#include "tui/mouse_driver.h"

namespace tui {

// Filled by WaitInput.
struct PointerState {
    std::uint16_t key = 0;     // 0, or the key byte that ended the wait
    std::uint16_t button = 0;  // 0 when no button is down; 1 after Enter
    std::int16_t x = 0;        // pointer position in mouse units
    std::int16_t y = 0;
};

// The driver functions MouseCall takes, by their number.
inline constexpr std::uint8_t ShowPointer = 1;
inline constexpr std::uint8_t HidePointer = 2;

// Mouse driver function n with no other input: ShowPointer or HidePointer.
// The driver's other functions give output or need input, which this call
// has none of: for them it does nothing.
void MouseCall(std::uint8_t n);
// Driver function 3: button state and position.
void GetMouse(std::uint16_t& button, std::int16_t& x, std::int16_t& y);
// Driver function 4: put the pointer at x, y.
void SetMouse(std::int16_t x, std::int16_t y);

// Waits for a click, Enter, another key, or a long rest of the pointer.
void WaitInput(std::uint16_t& key, std::uint16_t& button, std::int16_t& x, std::int16_t& y);

}  // namespace tui
