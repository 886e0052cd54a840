// The result screen, and the two presses of Q that end it.
#include <ostream>
#include <string>

#include "screen_fixture.h"
#include "screens/screens.h"
#include "base/cp866.h"

namespace screens_test {
namespace {

using scripted::ColourMap;
using scripted::Rows;
using scripted::ScreenText;

const std::initializer_list<scripted::ColourKey> ResultKey = {
    {'c', 15, 3},  // white on cyan: the cleared screen and the header
    {'w', 15, 1},  // white on blue: frame and figures
    {'B', 1, 1},   // the panel's blue fill
};

class ResultScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetCandidate(tui::Cp866("Иванова"), tui::Cp866("9А"));
        exam::CorrectCount = 17;
        exam::Grade = 5;
    }

    // One key a byte; a 0 byte makes the next one the scan code of a key
    // without a character code.
    void Script(std::string_view keys) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == '\0' && i + 1 < keys.size()) {
                backend.ScanKey(static_cast<std::uint8_t>(keys[++i]));
            } else {
                backend.Key(static_cast<std::uint8_t>(keys[i]));
            }
        }
    }
};

TEST_F(ResultScreenTest, DrawsWhoAnsweredTheScoreAndTheGrade) {
    backend.Type("QQ");
    screens::ShowResult();

    EXPECT_EQ(ScreenText(1, 1, 80, 9), Rows({
        "    Результат ────── Отвечал: Иванова 9А класс ──────────                       ",
        "    ╔════════════════════════════════════════╗                                  ",
        "    ║████████████████████████████████████████║                                  ",
        "    ║██Правильных ответов: 17████████████████║                                  ",
        "    ║████████████████████████████████████████║                                  ",
        "    ║██Оценка: 5█████████████████████████████║                                  ",
        "    ║████████████████████████████████████████║                                  ",
        "    ╚════════════════════════════════════════╝                                  ",
        "                                                                                ",
    }));
    EXPECT_EQ(ColourMap(1, 1, 80, 9, ResultKey), Rows({
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "ccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccccccccccccccccccccccccccccccccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccccccccccccccccccccccccccccccccc",
        "ccccwBBwwwwwwwwwwwwwwwwwwwwwwBBBBBBBBBBBBBBBBwcccccccccccccccccccccccccccccccccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccccccccccccccccccccccccccccccccc",
        "ccccwBBwwwwwwwwwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccccccccccccccccccccccccccccccccc",
        "ccccwBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBwcccccccccccccccccccccccccccccccccc",
        "ccccwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcccccccccccccccccccccccccccccccccc",
        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    }));
    // Rows 9 to 25: the cleared cyan screen, untouched.
    const std::string blank(80, ' ');
    const std::string cyan(80, 'c');
    EXPECT_EQ(ScreenText(1, 9, 80, 25), scripted::Picture(17, blank));
    EXPECT_EQ(ColourMap(1, 9, 80, 25, ResultKey), scripted::Picture(17, cyan));
}

TEST_F(ResultScreenTest, ShowsAScoreOfZero) {
    exam::CorrectCount = 0;
    exam::Grade = 2;
    backend.Type("QQ");
    screens::ShowResult();
    EXPECT_EQ(ScreenText(8, 4, 30, 6), Rows({
        "Правильных ответов: 0██",
        "███████████████████████",
        "Оценка: 2██████████████",
    }));
}

// The header runs on from column 5 without a line end; past column 80 it
// continues on row 2, where the panel leaves columns 1-4 and 47-80 visible.
TEST_F(ResultScreenTest, LongHeaderWrapsOntoTheFramesRow) {
    SetCandidate(tui::Cp866("Римского-Корсакова-Преображенская"), tui::Cp866("11Б"));
    backend.Type("QQ");
    screens::ShowResult();

    // 26 + 33 + 1 + 3 + 17 = 80 characters: 76 on row 1, the last 4 on row 2.
    EXPECT_EQ(ScreenText(1, 1, 80, 2), Rows({
        "    Результат ────── Отвечал: Римского-Корсакова-Преображенская 11Б класс ──────",
        "────╔════════════════════════════════════════╗                                  ",
    }));
}

// Keys that end the wait; a key scripted after them must still be waiting
// when the screen returns.
struct QuitCase {
    const char* name;
    std::string keys;  // one byte a key; "\0X" is a key without a character code
    friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
};

class ResultScreenQuit : public ResultScreenTest, public ::testing::WithParamInterface<QuitCase> {};

constexpr char PageDown = 0x51;

TEST_P(ResultScreenQuit, ReturnsAtTheSecondQ) {
    const std::string& keys = GetParam().keys;
    Script(keys);
    backend.Key('!');  // a key that must still be waiting afterwards
    screens::ShowResult();
    EXPECT_EQ(tui::ReadKey(), '!');
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ResultScreenQuit,
    ::testing::Values(QuitCase{"TwoInARow", "QQ"}, QuitCase{"OtherKeysBeforeAndBetween", "ab\rQxyzQ"},
                      QuitCase{"EnterAndLowerCaseDoNotCount", "q\rQqQ"},
                      // Page Down reads as 0 and then 0x51, the code of Q.
                      QuitCase{"PageDownCountsAsOne", std::string("Q\0", 2) + PageDown},
                      QuitCase{"PageDownTwice", std::string("\0", 1) + PageDown + std::string("\0", 1) + PageDown},
                      // Left and down arrow: 0 and 0x4B, 0 and 0x50.
                      QuitCase{"ArrowsDoNotCount", std::string("\0", 1) + "KQ" + std::string("\0", 1) + "PQ"}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// With one Q read and only other keys after it the screen is still waiting
// when the script runs out.
using ResultScreenStillWaiting = ResultScreenTest;

TEST_F(ResultScreenStillWaiting, LowerCaseQDoesNotCount) {
    Script("Qqqq");
    EXPECT_THROW(screens::ShowResult(), scripted::ScriptExhausted);
}

// Й sits on the Q key of a Russian keyboard, but reads as another code.
TEST_F(ResultScreenStillWaiting, CyrillicLettersDoNotCount) {
    Script(std::string("Q") + std::string(tui::Cp866("ЙйКк").view()));
    EXPECT_THROW(screens::ShowResult(), scripted::ScriptExhausted);
}

TEST_F(ResultScreenStillWaiting, MouseClicksDoNotCount) {
    Script("Q");
    Click(10, 4);
    Click(70, 24);
    EXPECT_THROW(screens::ShowResult(), scripted::ScriptExhausted);
}

}  // namespace
}  // namespace screens_test
