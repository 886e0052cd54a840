// The program's three constant button sets, and the loop that lets the user
// pick one button of a set with the mouse or the keyboard.
#pragma once

#include <array>
#include <cstdint>

#include "tui/cp866.h"
#include "tui/one_based.h"
#include "tui/text.h"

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

inline constexpr ButtonSet MenuButtons = {
    8,
    {{{{64, 8, 76, 9}, {64, 10, 76, 11}, {64, 12, 76, 13}, {64, 14, 76, 15},
       {64, 16, 76, 17}, {64, 18, 76, 19}, {64, 20, 76, 21}, {64, 24, 76, 25}}}},
    {{{Caption(Cp866("Раздел 1")), Caption(Cp866("Раздел 2")), Caption(Cp866("Раздел 3")),
       Caption(Cp866("Раздел 4")), Caption(Cp866("Раздел 5")), Caption(Cp866("Раздел 6")),
       Caption(Cp866("Раздел 7")), Caption(Cp866("Выход"))}}},
};

inline constexpr ButtonSet ConfirmButtons = {
    2,
    {{{{29, 11, 37, 12}, {41, 11, 49, 12}}}},
    {{{Caption(Cp866("Да")), Caption(Cp866("Нет"))}}},
};

inline constexpr ButtonSet AnswerButtons = {
    5,
    {{{{4, 23, 16, 24}, {19, 23, 31, 24}, {34, 23, 46, 24}, {49, 23, 61, 24}, {64, 23, 76, 24}}}},
    {{{Caption(Cp866("Вариант 1")), Caption(Cp866("Вариант 2")), Caption(Cp866("Вариант 3")),
       Caption(Cp866("Вариант 4")), Caption(Cp866("Вариант 5"))}}},
};

// Draws every button of the set raised, in order.
void DrawButtonSet(const ButtonSet& set, int background);

// Shows the pointer, waits for a click (or Enter) on a button of the set,
// shows the press and returns the button's number, 1 to set.count.
std::int16_t PickButton(const ButtonSet& set, int background);

}  // namespace tui
