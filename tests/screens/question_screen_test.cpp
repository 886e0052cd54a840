// The question screen: header, the question's lines in the blue panel, the
// five answer buttons, and the number of the answer picked.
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

const std::initializer_list<scripted::ColourKey> QuestionKey = {
    {'c', 15, 3},  // white on cyan: the cleared screen and the header
    {'w', 15, 1},  // white on blue: the frame, the question's text, button captions
    {'B', 1, 1},   // the panel's blue fill
    {'b', 1, 3},   // a button's blue face
    {'s', 9, 3},   // a button's light blue shadow on cyan
};

// A click on "Вариант 1", for tests that look only at the drawing.
constexpr int AnswerRow = 23;
constexpr int FirstAnswerColumn = 10;

class QuestionScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetCandidate(tui::Cp866("Иванова"), tui::Cp866("9А"));
        exam::QuestionCount = 20;
    }

    static constexpr std::int16_t Slot = 7;

    // The sixteen lines a slot can show, the last 68 characters wide so that
    // it ends right before the panel's frame.
    static void StoreLongestQuestion() {
        StoreQuestion(Slot,
                      {tui::Cp866("Что напечатает программа?"), "", "var a: integer;", "begin",
                       "  a := 7 div 2;", "  writeln(a)", "end.", "", "1) 3", "2) 3.5", "3) 4", "4) 1", "5) 7", "",
                       tui::Cp866("Выберите один вариант."),
                       tui::Cp866("Строка в 68 знаков доходит до самой рамки панели: ------------------")},
                      "#1");
    }
};

TEST_F(QuestionScreenTest, DrawsHeaderSixteenLinesAndAnswerButtons) {
    StoreLongestQuestion();
    Click(FirstAnswerColumn, AnswerRow);
    ASSERT_EQ(screens::AskQuestion(Slot), 1);

    EXPECT_EQ(ScreenText(1, 1, 80, 25), Rows({
        "    Вопрос N7 ─ из 20 ─ Отвечает: Иванова 9А класс ─────────────                ",
        "    ╔══════════════════════════════════════════════════════════════════════╗    ",
        "    ║██Что напечатает программа?███████████████████████████████████████████║    ",
        "    ║██████████████████████████████████████████████████████████████████████║    ",
        "    ║██var a: integer;█████████████████████████████████████████████████████║    ",
        "    ║██begin███████████████████████████████████████████████████████████████║    ",
        "    ║██  a := 7 div 2;█████████████████████████████████████████████████████║    ",
        "    ║██  writeln(a)████████████████████████████████████████████████████████║    ",
        "    ║██end.████████████████████████████████████████████████████████████████║    ",
        "    ║██████████████████████████████████████████████████████████████████████║    ",
        "    ║██1) 3████████████████████████████████████████████████████████████████║    ",
        "    ║██2) 3.5██████████████████████████████████████████████████████████████║    ",
        "    ║██3) 4████████████████████████████████████████████████████████████████║    ",
        "    ║██4) 1████████████████████████████████████████████████████████████████║    ",
        "    ║██5) 7████████████████████████████████████████████████████████████████║    ",
        "    ║██████████████████████████████████████████████████████████████████████║    ",
        "    ║██Выберите один вариант.██████████████████████████████████████████████║    ",
        "    ║██Строка в 68 знаков доходит до самой рамки панели: ------------------║    ",
        "    ║██████████████████████████████████████████████████████████████████████║    ",
        "    ║██████████████████████████████████████████████████████████████████████║    ",
        "    ╚══════════════════════════════════════════════════════════════════════╝    ",
        "                                                                                ",
        "   ██Вариант 1██▄ ██Вариант 2██▄ ██Вариант 3██▄ ██Вариант 4██▄ ██Вариант 5██▄   ",
        "    ▀▀▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀▀▀   ",
        "                                                                                ",
    }));
    EXPECT_EQ(ColourMap(1, 1, 80, 25, QuestionKey), Rows({
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "ccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccc",
        "ccccwBBwwwwwwwwwwwwwwwwwwwwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwwwwwwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwwwwwwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwwwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwwwwwwwwwwwwwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccc",
        "ccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "cccbbwwwwwwwwwbbscbbwwwwwwwwwbbscbbwwwwwwwwwbbscbbwwwwwwwwwbbscbbwwwwwwwwwbbsccc",
        "ccccsssssssssssssccsssssssssssssccsssssssssssssccsssssssssssssccsssssssssssssccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    }));
}

TEST_F(QuestionScreenTest, AskingAgainDrawsTheSameScreen) {
    StoreLongestQuestion();
    Click(FirstAnswerColumn, AnswerRow);
    Click(FirstAnswerColumn + 30, AnswerRow);
    ASSERT_EQ(screens::AskQuestion(Slot), 1);
    const tui::CellGrid first = tui::ScreenCells();
    ASSERT_EQ(screens::AskQuestion(Slot), 3);
    EXPECT_TRUE(first == tui::ScreenCells());
}

// Every answer button gives its number; clicks between the buttons, on
// their shadow columns or on the question's text are passed over.
struct AnswerCase {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
    std::int16_t expected;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class QuestionScreenPick : public QuestionScreenTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(QuestionScreenPick, ReturnsTheAnswersNumber) {
    StoreQuestion(Slot, {"?"}, "#2");
    for (const auto& [column, row] : GetParam().clicks) Click(column, row);
    EXPECT_EQ(screens::AskQuestion(Slot), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuestionScreenPick,
    ::testing::Values(AnswerCase{"First", {{4, 23}}, 1}, AnswerCase{"Second", {{31, 24}}, 2},
                      AnswerCase{"Third", {{40, 23}}, 3}, AnswerCase{"Fourth", {{50, 24}}, 4},
                      AnswerCase{"Fifth", {{76, 23}}, 5},
                      AnswerCase{"MissesBeforeAHit", {{17, 23}, {18, 24}, {77, 23}, {10, 3}, {40, 22}, {20, 23}}, 2}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A line of the full 70 characters covers the frame with its 69th and stands
// on the cyan margin with its 70th, both white on blue.
TEST_F(QuestionScreenTest, LineOfSeventyCharactersRunsOverTheFrame) {
    const std::string line = "0123456789" "0123456789" "0123456789" "0123456789" "0123456789" "0123456789"
                             "01234567" "XY";
    ASSERT_EQ(line.size(), 70u);
    StoreQuestion(Slot, {line, "next"}, "#5");
    Click(FirstAnswerColumn, AnswerRow);
    screens::AskQuestion(Slot);

    EXPECT_EQ(ScreenText(73, 2, 80, 5), Rows({
        "═══╗    ",
        "567XY   ",
        "███║    ",
        "███║    ",
    }));
    EXPECT_EQ(ColourMap(73, 2, 80, 5, QuestionKey), Rows({
        "wwwwcccc",
        "wwwwwccc",
        "BBBwcccc",
        "BBBwcccc",
    }));
    EXPECT_EQ(ScreenText(5, 4, 13, 4), Rows({"║██next██"}));
}

// A slot that holds only its terminator shows an empty panel; the
// terminator line itself is never shown.
TEST_F(QuestionScreenTest, SlotWithOnlyItsTerminatorShowsAnEmptyPanel) {
    StoreQuestion(Slot, {}, "#4");
    Click(FirstAnswerColumn, AnswerRow);
    screens::AskQuestion(Slot);

    const std::string emptyRow = "║██████████████████████████████████████████████████████████████████████║";
    EXPECT_EQ(ScreenText(5, 3, 76, 20), scripted::Picture(18, emptyRow));
}

// The header runs on from column 5 without a line end: with a long surname
// it wraps onto row 2, where the panel covers all but columns 1-4 and 77-80.
TEST_F(QuestionScreenTest, LongHeaderWrapsOntoTheFramesRow) {
    SetCandidate(tui::Cp866("Римского-Корсакова-Преображенская"), tui::Cp866("11Б"));
    StoreQuestion(12, {"?"}, "#1");
    Click(FirstAnswerColumn, AnswerRow);
    screens::AskQuestion(12);

    // 48 fixed characters, 2 + 2 digits, 33 + 3 letters: 88 from column 5,
    // so row 1 takes the first 76 and row 2 the last 12, columns 1 to 12.
    EXPECT_EQ(ScreenText(1, 1, 80, 2), Rows({
        "    Вопрос N12 ─ из 20 ─ Отвечает: Римского-Корсакова-Преображенская 11Б класс ─",
        "────╔══════════════════════════════════════════════════════════════════════╗    ",
    }));
    EXPECT_EQ(ColourMap(1, 1, 80, 2, QuestionKey), Rows({
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "ccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccc",
    }));
}

TEST_F(QuestionScreenTest, EmptySurnameAndClassLeaveOneSpaceBetweenTheFixedTexts) {
    SetCandidate("", "");
    exam::QuestionCount = 10;
    StoreQuestion(1, {"?"}, "#1");
    Click(FirstAnswerColumn, AnswerRow);
    screens::AskQuestion(1);

    // Three spaces between "Отвечает:" and "класс"; the header ends at column 55.
    EXPECT_EQ(ScreenText(1, 1, 80, 1),
              Rows({"    Вопрос N1 ─ из 10 ─ Отвечает:   класс ─────────────                         "}));
}

}  // namespace
}  // namespace screens_test
