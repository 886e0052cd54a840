// The confirmation dialog drawn over the question screen, and its answer.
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

const std::initializer_list<scripted::ColourKey> DialogKey = {
    {'g', 15, 7},  // white on light grey: frame and texts
    {'G', 7, 7},   // the panel's grey fill
    {'b', 1, 7},   // a button's blue face
    {'w', 15, 1},  // a button's white caption on blue
    {'s', 9, 7},   // a button's light blue shadow on grey
};

// The dialog's rectangle.
constexpr int Left = 27;
constexpr int Top = 7;
constexpr int Right = 52;
constexpr int Bottom = 13;

constexpr std::pair<int, int> Yes = {33, 11};
constexpr std::pair<int, int> No = {45, 12};

class ConfirmScreenTest : public ScreenTest {
protected:
    // A question with a line on every row that the dialog covers, answered
    // with "Вариант 3"; then `clicks` for the dialog.
    void Script(const std::vector<std::pair<int, int>>& clicks) {
        SetCandidate(tui::Cp866("Петров"), "8");
        exam::QuestionCount = 10;
        StoreQuestion(2,
                      {"Line 01 ..................................................", "Line 02", "Line 03", "Line 04",
                       "Line 05 ..................................................", "Line 06", "Line 07",
                       "Line 08", "Line 09", "Line 10", "Line 11 ..................................................",
                       "Line 12"},
                      "#3");
        Click(40, 23);
        for (const auto& [column, row] : clicks) Click(column, row);
    }

    // The question screen as the dialog finds it.
    void ShowQuestion() {
        ASSERT_EQ(screens::AskQuestion(2), 3);
        questionScreen = tui::ScreenCells();
    }

    tui::CellGrid questionScreen{};
};

TEST_F(ConfirmScreenTest, DrawsTheDialogOverTheQuestionScreen) {
    Script({Yes});
    ShowQuestion();
    ASSERT_EQ(screens::ConfirmAnswer(3), 1);

    EXPECT_EQ(ScreenText(Left, Top, Right, Bottom), Rows({
        "╔════════════════════════╗",
        "║██Вы выбрали 3 вариант██║",
        "║██     Все верно?███████║",
        "║████████████████████████║",
        "║████Да████▄█████Нет███▄█║",
        "║██▀▀▀▀▀▀▀▀▀███▀▀▀▀▀▀▀▀▀█║",
        "╚════════════════════════╝",
    }));
    EXPECT_EQ(ColourMap(Left, Top, Right, Bottom, DialogKey), Rows({
        "gggggggggggggggggggggggggg",
        "gGGggggggggggggggggggggGGg",
        "gGGgggggggggggggggGGGGGGGg",
        "gGGGGGGGGGGGGGGGGGGGGGGGGg",
        "gGbbbwwbbbbsGGbbbwwwbbbsGg",
        "gGGsssssssssGGGsssssssssGg",
        "gggggggggggggggggggggggggg",
    }));

    // Nothing outside the dialog is touched: the question screen, its answer
    // buttons included, stays as it was.
    for (int y = 1; y <= tui::ScreenHeight; ++y)
        for (int x = 1; x <= tui::ScreenWidth; ++x) {
            if (x >= Left && x <= Right && y >= Top && y <= Bottom) continue;
            EXPECT_TRUE(tui::CellAt(x, y) == questionScreen[tui::CellIndex(x, y)]) << "cell " << x << ", " << y;
        }
    // The lines beside the dialog are still the question's.
    EXPECT_EQ(ScreenText(8, 11, 80, 11),
              Rows({"Line 09████████████║████Да████▄█████Нет███▄█║███████████████████████║    "}));
}

TEST_F(ConfirmScreenTest, WritesTheAnswerNumberInTheFirstLine) {
    Script({No});
    ShowQuestion();
    ASSERT_EQ(screens::ConfirmAnswer(5), 2);
    EXPECT_EQ(ScreenText(30, 8, 49, 8), Rows({"Вы выбрали 5 вариант"}));
}

struct ConfirmCase {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
    std::int16_t expected;
    friend void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }
};

class ConfirmScreenPick : public ConfirmScreenTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmScreenPick, ReturnsYesOrNo) {
    Script(GetParam().clicks);
    ShowQuestion();
    EXPECT_EQ(screens::ConfirmAnswer(3), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, ConfirmScreenPick,
    ::testing::Values(ConfirmCase{"Yes", {Yes}, 1}, ConfirmCase{"No", {No}, 2},
                      ConfirmCase{"YesUnderTheLeftEndOfItsFace", {{29, 12}}, 1},
                      // The answer buttons below, the question's text, the
                      // dialog's texts and the shadow column all pick nothing.
                      ConfirmCase{"MissesBeforeAHit", {{10, 23}, {70, 24}, {10, 3}, {35, 8}, {38, 11}, {50, 11}, No}, 2}),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screens_test
