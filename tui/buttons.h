// Sets of buttons, drawn raised all at once, and the loop that lets the user
// pick one button of a set with the mouse or the keyboard. The sets, with
// their captions, are kept by whoever shows them.
#pragma once

#include <array>
#include <cstdint>

#include "base/one_based.h"
#include "base/text.h"

namespace tui {

// One button: face from (x1, y1) to (x2, y1), shadow row y2 = y1 + 1.
struct ButtonBox {
    std::int16_t x1 = 0;
    std::int16_t y1 = 0;
    std::int16_t x2 = 0;
    std::int16_t y2 = 0;
};

using Caption = Text<255>;
inline constexpr std::size_t MaxButtons = 8;

struct ButtonSet {
    std::int16_t count = 0;
    OneBased<ButtonBox, MaxButtons> boxes{};
    OneBased<Caption, MaxButtons> labels{};
};

// Draws every button of the set raised, in order.
void DrawButtonSet(const ButtonSet& set, int background);

// Shows the pointer, waits for a click (or Enter) on a button of the set,
// shows the press and returns the button's number, 1 to set.count.
std::int16_t PickButton(const ButtonSet& set, int background);

}  // namespace tui
