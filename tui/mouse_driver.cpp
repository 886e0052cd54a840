// The mouse driver: a pointer position in mouse units, the
// buttons, and a show/hide count that nests as a PC driver's does.
#include "tui/mouse_driver.h"

#include <algorithm>

#include "tui/screen.h"

namespace tui {

namespace {

constexpr std::int16_t MaxX = ScreenWidth * MouseUnitsPerCell - 1;
constexpr std::int16_t MaxY = ScreenHeight * MouseUnitsPerCell - 1;
// Where a PC driver puts the pointer after a reset: the middle of the screen.
constexpr std::int16_t StartX = 320;
constexpr std::int16_t StartY = 100;

struct MouseState {
    int shown = -1;  // visible while 0; each hide goes one lower, each show one higher up to 0
    std::int16_t x = StartX;
    std::int16_t y = StartY;
    std::uint8_t held = 0;     // buttons down now
    std::uint8_t pressed = 0;  // buttons pressed since the last status read, so a quick click is never lost
};

MouseState Mouse;

std::int16_t Clamp(int v, std::int16_t top) { return static_cast<std::int16_t>(std::clamp(v, 0, static_cast<int>(top))); }

}  // namespace

void ShowMousePointer() {
    if (Mouse.shown < 0) ++Mouse.shown;
}

void HideMousePointer() {
    if (Mouse.shown > -32768) --Mouse.shown;
}

MouseReading ReadMouse() {
    const MouseReading reading{static_cast<std::uint16_t>(Mouse.held | Mouse.pressed), Mouse.x, Mouse.y};
    Mouse.pressed = 0;
    return reading;
}

void MoveMousePointer(std::int16_t x, std::int16_t y) {
    Mouse.x = Clamp(x, MaxX);
    Mouse.y = Clamp(y, MaxY);
}

void AcceptMouseReport(const InputEvent& report) {
    Mouse.x = Clamp(report.x, MaxX);
    Mouse.y = Clamp(report.y, MaxY);
    const std::uint8_t held = ButtonsHeldAfter(Mouse.held, report);
    Mouse.pressed = static_cast<std::uint8_t>(Mouse.pressed | (held & ~Mouse.held));
    Mouse.held = held;
}

std::uint8_t ButtonsHeld() { return Mouse.held; }

bool PointerVisible() { return Mouse.shown == 0; }
int PointerColumn() { return CellAtMouseUnits(Mouse.x); }
int PointerRow() { return CellAtMouseUnits(Mouse.y); }

void ResetMouse() { Mouse = MouseState{}; }

}  // namespace tui
