// The start screen: the student's surname and class, then the section menu.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screens/button_sets.h"
#include "screens/screens.h"
#include "core/sections.h"
#include "core/exam_state.h"
#include "tui/buttons.h"
#include "tui/colours.h"
#include "tui/console.h"
#include "base/cp866.h"
#include "tui/draw.h"
#include "tui/pointer.h"
#include "base/text.h"

namespace screens {
namespace {

constexpr auto TitleLine =
    tui::Cp866("──────────────────────────────── Выбор темы ────────────────────────────────");
static_assert(TitleLine.size() == 76);

constexpr auto SurnameLabel = tui::Cp866("Фамилия:");
constexpr auto ClassLabel = tui::Cp866("Класс:");
constexpr auto SurnameField = tui::Cp866("                      ");
constexpr auto ClassField = tui::Cp866("                 ");
static_assert(SurnameField.size() == 22 && ClassField.size() == 17);

// Beside which button each section's title stands, in the order the titles
// are written: the data-types title (section 7, beside "Раздел 7" on row 20)
// is written before the modules title (section 6, row 18).
struct TitlePlace {
    std::int16_t row;  // the face row of the button it stands beside
    std::size_t section;
};
constexpr std::array<TitlePlace, exam::SectionCount> TitlePlaces = {{
    {8, 1}, {10, 2}, {12, 3}, {14, 4}, {16, 5}, {20, 7}, {18, 6},
}};
constexpr int TitleColumn = 2;

// The two fields of the identification panel: the label at column 6 of the
// row, the grey field from `column` on.
struct Field {
    int row;
    int column;
};
constexpr int LabelColumn = 6;
constexpr Field SurnameAt = {3, 20};
constexpr Field ClassAt = {5, 25};

void DrawTitleLine() {
    tui::SetBackground(tui::Cyan);
    tui::SetTextColor(tui::White);
    tui::ClearScreen();
    tui::MoveCursor(2, 1);
    tui::WriteText(TitleLine);
}

// Writes the label and the grey empty field, and leaves the cursor at the
// field's first cell for the line input.
void DrawField(const Field& field, std::string_view label, std::string_view blank) {
    tui::MoveCursor(LabelColumn, field.row);
    tui::WriteText(label);
    tui::SetBackground(tui::LightGrey);
    tui::MoveCursor(field.column, field.row);
    tui::WriteText(blank);
    tui::MoveCursor(field.column, field.row);
}

// The panel leaves white on blue current, the colours of the labels.
void ReadCandidate() {
    tui::DrawPanel(4, 2, 42, 6, tui::Blue, tui::White);

    DrawField(SurnameAt, SurnameLabel, SurnameField);
    // The surname echoes on blue over the grey field...
    tui::SetBackground(tui::Blue);
    exam::Candidate.surname.Assign(tui::ReadLine());

    // ...while the class keeps the field's grey: the background is left as
    // the field set it.
    DrawField(ClassAt, ClassLabel, ClassField);
    exam::Candidate.className.Assign(tui::ReadLine());
}

void DrawSectionTitles() {
    tui::SetTextColor(tui::Yellow);
    tui::SetBackground(tui::Green);
    for (const TitlePlace& place : TitlePlaces) {
        tui::MoveCursor(TitleColumn, place.row);
        tui::WriteText(exam::SectionTitles[place.section]);
    }
}

}  // namespace

std::int16_t ChooseSection() {
    tui::MouseCall(tui::HidePointer);
    DrawTitleLine();
    ReadCandidate();
    tui::DrawButtonSet(MenuButtons, tui::Cyan);
    DrawSectionTitles();
    return tui::PickButton(MenuButtons, tui::Cyan);
}

}  // namespace screens
