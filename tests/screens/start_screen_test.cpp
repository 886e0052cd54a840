// The start screen: the identification fields, the section titles beside
// their buttons, and the number of the button picked.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "screen_fixture.h"
#include "screens/screens.h"
#include "base/cp866.h"

namespace screens_test {
namespace {

using scripted::ColourMap;
using scripted::Rows;
using scripted::ScreenText;

// Colour letters of the start screen.
const std::initializer_list<scripted::ColourKey> StartKey = {
    {'c', 15, 3},  // white on cyan: the cleared screen and the title line
    {'w', 15, 1},  // white on blue: frame, labels, the surname, button captions
    {'B', 1, 1},   // the panel's blue fill
    {'g', 15, 7},  // white on light grey: the fields, and the class typed into one
    {'b', 1, 3},   // a button's blue face
    {'s', 9, 3},   // a button's light blue shadow on cyan
    {'y', 14, 2},  // yellow on green: the section titles
};

// A cell in the middle of a button's face.
struct CellPos {
    int column;
    int row;
};
constexpr CellPos Section1 = {70, 8};
constexpr CellPos Exit = {70, 24};

class StartScreenTest : public ScreenTest {
protected:
    // Types both lines, each ended by Enter, then clicks `pick`.
    void ScriptVisit(std::string_view surname, std::string_view className, CellPos pick) {
        backend.Type(surname).Key(13).Type(className).Key(13);
        Click(pick.column, pick.row);
    }
};

TEST_F(StartScreenTest, DrawsFieldsTitlesAndButtons) {
    ScriptVisit(tui::Cp866("Иванова"), tui::Cp866("9А"), Exit);
    ASSERT_EQ(screens::ChooseSection(), 8);

    // The pick leaves every button raised again, so this is the screen the
    // student saw while choosing.
    EXPECT_EQ(ScreenText(1, 1, 80, 25), Rows({
        " ──────────────────────────────── Выбор темы ────────────────────────────────   ",
        "   ╔═════════════════════════════════════╗                                      ",
        "   ║█Фамилия:██████Иванова               ║                                      ",
        "   ║█████████████████████████████████████║                                      ",
        "   ║█Класс:█████████████9А               ║                                      ",
        "   ╚═════════════════════════════════════╝                                      ",
        "                                                                                ",
        "  Информатика. Кодирование информации. Единицы измерения.      ██Раздел 1███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "  Алгоритмы и их запись. Исполнители. Этапы решения задач.     ██Раздел 2███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "  Основные алгоритмические структуры.                          ██Раздел 3███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "  Язык Паскаль. Ввод. Вывод. Алгебраические операции.          ██Раздел 4███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "  Язык Паскаль. Основные команды.                              ██Раздел 5███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "  Язык Паскаль. Модули.                                        ██Раздел 6███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "  Язык Паскаль. Типы данных.                                   ██Раздел 7███▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "                                                                                ",
        "                                                                                ",
        "                                                               ████Выход████▄   ",
        "                                                                ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
    }));
    EXPECT_EQ(ColourMap(1, 1, 80, 25, StartKey), Rows({
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "cccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccccccccccccccccccccccccccccccccccccc",
        "cccwBwwwwwwwwBBBBBBwwwwwwwgggggggggggggggwcccccccccccccccccccccccccccccccccccccc",
        "cccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccccccccccccccccccccccccccccccccccccc",
        "cccwBwwwwwwBBBBBBBBBBBBBgggggggggggggggggwcccccccccccccccccccccccccccccccccccccc",
        "cccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccccccccccccccccccccccccccccccccccccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyccbbwwwwwwwwbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccbbbbwwwwwbbbbsccc",
        "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccsssssssssssssccc",
    }));
}

TEST_F(StartScreenTest, KeepsWhatWasTypedAsCandidate) {
    ScriptVisit(tui::Cp866("Иванова"), tui::Cp866("9А"), Section1);
    screens::ChooseSection();
    EXPECT_EQ(exam::Candidate.surname.View(), tui::Cp866("Иванова").view());
    EXPECT_EQ(exam::Candidate.className.View(), tui::Cp866("9А").view());
}

// The number returned is the button's place in the menu, whatever title
// stands beside it; clicks off the buttons are passed over.
struct PickCase {
    const char* name;
    std::vector<CellPos> clicks;
    std::int16_t expected;
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class StartScreenPick : public StartScreenTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(StartScreenPick, ReturnsTheButtonsNumber) {
    backend.Type("A").Key(13).Type("1").Key(13);
    for (const CellPos& click : GetParam().clicks) Click(click.column, click.row);
    EXPECT_EQ(screens::ChooseSection(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, StartScreenPick,
    ::testing::Values(
        PickCase{"FirstSection", {{64, 8}}, 1},
        // Beside the modules title, which is the sixth section all the same.
        PickCase{"SixthSectionBesideModulesTitle", {{76, 18}}, 6},
        PickCase{"SeventhSectionOnItsShadowRow", {{64, 21}}, 7},
        PickCase{"ExitOnTheBottomRow", {{70, 25}}, 8},
        // A section title, the surname field, the free rows above "Выход" and
        // a shadow column pick nothing; the next click on a button counts.
        PickCase{"MissesBeforeAHit", {{30, 18}, {25, 3}, {70, 22}, {70, 23}, {77, 16}, {66, 12}}, 3}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_F(StartScreenTest, EmptySurnameAndClassLeaveTheFieldsGrey) {
    ScriptVisit("", "", Exit);
    ASSERT_EQ(screens::ChooseSection(), 8);

    EXPECT_TRUE(exam::Candidate.surname.Empty());
    EXPECT_TRUE(exam::Candidate.className.Empty());
    EXPECT_EQ(ScreenText(20, 3, 41, 5), Rows({
        "                      ",
        "██████████████████████",
        "█████                 ",
    }));
    EXPECT_EQ(ColourMap(20, 3, 41, 5, StartKey), Rows({
        "gggggggggggggggggggggg",
        "BBBBBBBBBBBBBBBBBBBBBB",
        "BBBBBggggggggggggggggg",
    }));
}

// A surname longer than its field runs on in white on blue: the 23rd
// character over the panel's right frame, the rest on the cyan area.
TEST_F(StartScreenTest, LongSurnameRunsPastItsField) {
    constexpr auto surname = tui::Cp866("Абвгдежзийклмнопрстуфхцчшщъыэ");
    static_assert(surname.size() == 29);
    ScriptVisit(std::string(surname.view()) + "Z", "7", Exit);
    ASSERT_EQ(screens::ChooseSection(), 8);

    EXPECT_EQ(exam::Candidate.surname.Size(), 30u);
    // Columns 19 to 51 of rows 2 to 4: the blue fill, the 22 cells of the field, the frame
    // column 42 (now the 23rd letter), then the cyan area.
    EXPECT_EQ(ScreenText(19, 2, 51, 4), Rows({
        "═══════════════════════╗         ",
        "█АбвгдежзийклмнопрстуфхцчшщъыэZ  ",
        "███████████████████████║         ",
    }));
    EXPECT_EQ(ColourMap(19, 3, 51, 3, StartKey), Rows({"Bwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcc"}));
}

}  // namespace
}  // namespace screens_test
