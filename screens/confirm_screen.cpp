// The confirmation dialog: a small grey panel over the question screen that
// repeats the chosen answer and asks "Да" or "Нет".
#include <cstdint>

#include "screens/button_sets.h"
#include "screens/screens.h"
#include "tui/buttons.h"
#include "tui/colours.h"
#include "tui/console.h"
#include "base/cp866.h"
#include "tui/draw.h"
#include "tui/pointer.h"

namespace screens {
namespace {

// "Вы выбрали <answer> вариант" on row 8, "     Все верно?" on row 9.
constexpr auto YouChose = tui::Cp866("Вы выбрали ");
constexpr auto Variant = tui::Cp866(" вариант");
constexpr auto IsThatRight = tui::Cp866("     Все верно?");
static_assert(YouChose.size() == 11 && Variant.size() == 8 && IsThatRight.size() == 15);

constexpr int TextColumn = 30;

}  // namespace

std::int16_t ConfirmAnswer(std::int16_t answer) {
    tui::MouseCall(tui::HidePointer);
    // Drawn over the question screen, which stays visible around the dialog.
    tui::DrawPanel(27, 7, 52, 13, tui::LightGrey, tui::White);
    tui::MoveCursor(TextColumn, 8);
    tui::WriteText(YouChose);
    tui::WriteNumber(answer);
    tui::WriteText(Variant);
    tui::MoveCursor(TextColumn, 9);
    tui::WriteText(IsThatRight);
    tui::DrawButtonSet(ConfirmButtons, tui::LightGrey);
    return tui::PickButton(ConfirmButtons, tui::LightGrey);
}

}  // namespace screens
