// The start screen: the student's surname and class, then the section menu.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screens/screens.h"
#include "core/test_state.h"
#include "tui/buttons.h"
#include "tui/colours.h"
#include "tui/console.h"
#include "tui/cp866.h"
#include "tui/draw.h"
#include "tui/pointer.h"
#include "tui/text.h"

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

// Every section title is exactly this wide, padded with spaces that show as
// part of the green bar, so all bars end in the same column.
constexpr std::size_t TitleWidth = 60;
using SectionTitleText = tui::Text<TitleWidth>;

// Not constexpr on purpose: reaching it while building a title at compile time
// is the error "this title is not exactly TitleWidth characters wide".
inline void TitleOfWrongWidth() {}

template <std::size_t N>
consteval SectionTitleText Title(const tui::Cp866Text<N>& bytes) {
    if (bytes.size() != TitleWidth) TitleOfWrongWidth();
    return SectionTitleText(bytes.view());
}

struct SectionTitle {
    std::int16_t row;  // the face row of the button it stands beside
    SectionTitleText text;
};

// In the order they are written. The modules title belongs beside "Раздел 6"
// (row 18) and the data-types title beside "Раздел 7" (row 20), though the
// data-types title is written first.
constexpr std::array<SectionTitle, 7> SectionTitles = {{
    {8,  Title(tui::Cp866(" Информатика. Кодирование информации. Единицы измерения.    "))},
    {10, Title(tui::Cp866(" Алгоритмы и их запись. Исполнители. Этапы решения задач.   "))},
    {12, Title(tui::Cp866(" Основные алгоритмические структуры.                        "))},
    {14, Title(tui::Cp866(" Язык Паскаль. Ввод. Вывод. Алгебраические операции.        "))},
    {16, Title(tui::Cp866(" Язык Паскаль. Основные команды.                            "))},
    {20, Title(tui::Cp866(" Язык Паскаль. Типы данных.                                 "))},
    {18, Title(tui::Cp866(" Язык Паскаль. Модули.                                      "))},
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
    for (const SectionTitle& title : SectionTitles) {
        tui::MoveCursor(TitleColumn, title.row);
        tui::WriteText(title.text);
    }
}

}  // namespace

std::int16_t ChooseSection() {
    tui::MouseCall(tui::HidePointer);
    DrawTitleLine();
    ReadCandidate();
    tui::DrawButtonSet(tui::MenuButtons, tui::Cyan);
    DrawSectionTitles();
    return tui::PickButton(tui::MenuButtons, tui::Cyan);
}

}  // namespace screens
