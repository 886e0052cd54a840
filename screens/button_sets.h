// The program's three button sets with their captions, as the screens draw
// them: the sections and "Выход" on the start screen, the five answers on the
// question screen, "Да" and "Нет" in the confirmation. A button's number is
// its place in its set; screens/screens.h names the numbers the driver reads.
#pragma once

#include "screens/screens.h"
#include "tui/buttons.h"
#include "base/cp866.h"

namespace screens {

inline constexpr tui::ButtonSet MenuButtons = {
    ExitButton,
    {{{{64, 8, 76, 9}, {64, 10, 76, 11}, {64, 12, 76, 13}, {64, 14, 76, 15},
       {64, 16, 76, 17}, {64, 18, 76, 19}, {64, 20, 76, 21}, {64, 24, 76, 25}}}},
    {{{tui::Caption(tui::Cp866("Раздел 1")), tui::Caption(tui::Cp866("Раздел 2")),
       tui::Caption(tui::Cp866("Раздел 3")), tui::Caption(tui::Cp866("Раздел 4")),
       tui::Caption(tui::Cp866("Раздел 5")), tui::Caption(tui::Cp866("Раздел 6")),
       tui::Caption(tui::Cp866("Раздел 7")), tui::Caption(tui::Cp866("Выход"))}}},
};

inline constexpr tui::ButtonSet ConfirmButtons = {
    2,
    {{{{29, 11, 37, 12}, {41, 11, 49, 12}}}},
    {{{tui::Caption(tui::Cp866("Да")), tui::Caption(tui::Cp866("Нет"))}}},
};

inline constexpr tui::ButtonSet AnswerButtons = {
    exam::AnswerCount,
    {{{{4, 23, 16, 24}, {19, 23, 31, 24}, {34, 23, 46, 24}, {49, 23, 61, 24}, {64, 23, 76, 24}}}},
    {{{tui::Caption(tui::Cp866("Вариант 1")), tui::Caption(tui::Cp866("Вариант 2")),
       tui::Caption(tui::Cp866("Вариант 3")), tui::Caption(tui::Cp866("Вариант 4")),
       tui::Caption(tui::Cp866("Вариант 5"))}}},
};

// A set holds a caption for each of its buttons and none beyond: a change of
// the number of sections or answers needs the buttons' boxes and captions too.
constexpr bool CaptionedUpToCount(const tui::ButtonSet& set) {
    for (std::size_t i = 1; i <= tui::MaxButtons; ++i)
        if (set.labels[i].Empty() != (i > static_cast<std::size_t>(set.count))) return false;
    return true;
}
static_assert(CaptionedUpToCount(MenuButtons) && CaptionedUpToCount(AnswerButtons) && CaptionedUpToCount(ConfirmButtons));
static_assert(MenuButtons.labels[ExitButton].View() == tui::Cp866("Выход"), "the exit button is the start screen's last, after the sections");
static_assert(ConfirmButtons.count == NoButton && YesButton == 1, "the confirmation: yes first, then no");

}  // namespace screens
