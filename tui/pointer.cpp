#include "tui/pointer.h"

#include "tui/console.h"
#include "tui/keys.h"

namespace tui {

namespace {

// The arrow keys move the pointer by half a cell. The byte alone is looked
// at, so their scan codes and the capitals K, M, H, P act alike.
constexpr std::int16_t KeyStep = MouseUnitsPerCell / 2;

// Turns in a row without movement, key or button after which the wait ends
// by itself: it ends once the count has passed this.
constexpr int IdleLimit = 5000;


// Acts on one key byte read during the wait: arrows move the pointer and are
// then forgotten, Enter becomes a click where the pointer is.
void ActOnKey(std::uint16_t& key, std::uint16_t& button, std::int16_t& x, std::int16_t& y) {
    switch (key) {
        case scan::Left: x = static_cast<std::int16_t>(x - KeyStep); break;
        case scan::Right: x = static_cast<std::int16_t>(x + KeyStep); break;
        case scan::Up: y = static_cast<std::int16_t>(y - KeyStep); break;
        case scan::Down: y = static_cast<std::int16_t>(y + KeyStep); break;
        case keys::Enter: button = 1; return;
        default: return;
    }
    SetMouse(x, y);
    key = 0;
}

}  // namespace

void MouseCall(std::uint8_t n) {
    switch (n) {
        case ShowPointer: ShowMousePointer(); return;
        case HidePointer: HideMousePointer(); return;
        default: return;
    }
}

void GetMouse(std::uint16_t& button, std::int16_t& x, std::int16_t& y) {
    TakeArrivedRelease();
    const MouseReading reading = ReadMouse();
    button = reading.buttons;
    x = reading.x;
    y = reading.y;
}

void SetMouse(std::int16_t x, std::int16_t y) { MoveMousePointer(x, y); }

// The idle count is a count of whole turns, kept as one.
void WaitInput(std::uint16_t& key, std::uint16_t& button, std::int16_t& x, std::int16_t& y) {
    key = 0;
    int idleTurns = 0;
    GetMouse(button, x, y);
    std::int16_t restX = x;
    std::int16_t restY = y;
    for (;;) {
        GetMouse(button, x, y);
        const std::uint32_t seen = InputDelivered();
        if (x == restX && y == restY) {
            ++idleTurns;
        } else {
            idleTurns = 0;
            restX = x;
            restY = y;
        }
        if (KeyWaiting()) {
            key = ReadKey();
            ActOnKey(key, button, x, y);
        }
        if (idleTurns > IdleLimit || button != 0 || key != 0) return;
        // Nothing to do in this turn: sleep until input arrives, unless some
        // came during the turn after the pointer was read. The idle limit
        // thus counts turns that input began (a report of the pointer where
        // it was), and a screen waiting untouched costs nothing.
        SleepUntilInput(seen);
    }
}

}  // namespace tui
