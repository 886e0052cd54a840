// Whole exams on the real program: a student identifies, picks a section,
// answers every question (some right, some wrong, as looked up in the
// question file), confirms, reads the result and leaves with Q twice; the
// journal line, the exit status and the terminal are checked afterwards.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "tests/e2e/answer_key.h"
#include "tests/e2e/exam_fixture.h"
#include "base/cp866.h"

namespace e2e {
namespace {

constexpr int QuestionCount = 10;  // sections 2 to 5 and 7
using AnswerPlan = std::array<bool, QuestionCount>;  // which questions get their right answer

// Whether `row` holds `text` with the panel right after it: its full blocks,
// or the blanks in its colour they may be shown as (trailing blanks are not
// in a captured row).
bool ShowsNumber(const std::string& row, const std::string& text) {
    const std::size_t at = row.find(text);
    if (at == std::string::npos) return false;
    const std::string_view after = std::string_view(row).substr(at + text.size());
    return after.empty() || after.starts_with("█") || after.starts_with(" ");
}

// A wrong answer for a question whose right one is `right`.
int WrongAnswer(int right) { return right % 5 + 1; }

class WholeExam : public ExamFixture {
protected:
    // Answers questions 1 to 10 as planned, each confirmed with "Да";
    // checks on the way that the ten questions are ten different blocks of
    // the file. With rejectRightFirst_ question 1 first gets its right
    // answer taken back with "Нет".
    void AnswerAll(ExamSeat& seat, const std::vector<BankQuestion>& bank, const AnswerPlan& plan) {
        std::set<std::size_t> asked;
        for (int number = 1; number <= QuestionCount; ++number) {
            SCOPED_TRACE("question " + std::to_string(number));
            ASSERT_TRUE(seat.WaitForQuestion(number, QuestionCount));
            const auto found = FindQuestion(bank, ShownQuestionLines(seat.Screen()));
            ASSERT_TRUE(found) << "not one of the file's first ten questions:\n" << seat.Screen();
            EXPECT_TRUE(asked.insert(*found).second) << "block " << *found << " asked twice";
            const int right = bank[*found].rightAnswer;
            ASSERT_NE(right, 0) << "the sample question has no right answer";
            if (number == 1 && rejectRightFirst_) {
                // The right answer, taken back: it must not count.
                seat.Press(AnswerButton(right));
                ASSERT_TRUE(seat.WaitForConfirmation(right));
                seat.Press(NoButton);
                ASSERT_TRUE(seat.WaitForQuestion(1, QuestionCount));
                EXPECT_EQ(FindQuestion(bank, ShownQuestionLines(seat.Screen())), found);
            }
            const int answer = plan[static_cast<std::size_t>(number - 1)] ? right : WrongAnswer(right);
            seat.Press(AnswerButton(answer));
            ASSERT_TRUE(seat.WaitForConfirmation(answer));
            seat.Press(YesButton);
        }
    }

    // The result screen, then Q, a lower-case q and Enter that do nothing,
    // and `secondQ`: Q, or Page Down, whose scan code is the code of Q.
    void LeaveResult(ExamSeat& seat, const std::string& header, int correct, int grade,
                     const std::string& secondQ = "Q") {
        ASSERT_TRUE(seat.WaitForResult());
        const std::string& screen = seat.Screen();
        EXPECT_EQ(TmuxSession::Row(screen, 1), "    " + header) << screen;
        EXPECT_TRUE(ShowsNumber(TmuxSession::Row(screen, 4), "Правильных ответов: " + std::to_string(correct))) << screen;
        EXPECT_TRUE(ShowsNumber(TmuxSession::Row(screen, 6), "Оценка: " + std::to_string(grade))) << screen;
        seat.Pane().SendKey("Q");
        seat.Pane().SendKey("q");
        seat.Pane().SendKey("Enter");
        seat.Pane().SendKey("M-Q");  // Alt+Shift+Q: a key without a character code, no Q
        // Nothing of these four may end the program; give it time to go wrong.
        EXPECT_FALSE(WaitUntil([&] { return seat.Run().Ended(); }, 500ms)) << "ended before the second Q";
        EXPECT_TRUE(seat.Pane().WaitForText("Оценка: " + std::to_string(grade)));
        seat.Pane().SendKey(secondQ);
        ASSERT_TRUE(seat.Run().WaitForEnd());
    }

    void ExpectCleanEnd(ExamSeat& seat) {
        EXPECT_EQ(seat.Run().Status(), 0);
        EXPECT_EQ(seat.Run().StandardOutput(), "");
        EXPECT_EQ(seat.Run().StandardError(), "");
        EXPECT_TRUE(seat.Run().TerminalRestored());
    }

    bool rejectRightFirst_ = false;
};

// Alt with a letter is a key without a character code: in the fields it
// neither erases what is typed (as Esc would) nor types its letter.
TEST_F(WholeExam, AltKeysTypeNothingInTheFields) {
    ExamSeat& seat = StartSeat();
    ASSERT_TRUE(seat.Pane().WaitForText("Фамилия:"));
    seat.Pane().SendLiteral("Орл");
    ASSERT_TRUE(seat.Pane().WaitForText("Орл"));
    seat.Pane().SendKey("M-a");
    seat.Pane().SendKey("M-Q");
    seat.Pane().SendLiteral("ов");
    ASSERT_TRUE(seat.Pane().WaitForText("Орлов"));
    seat.Pane().SendKey("Enter");
    ASSERT_TRUE(seat.Pane().WaitForText("Класс:"));
    seat.Pane().SendLiteral("7");
    seat.Pane().SendKey("M-x");
    seat.Pane().SendLiteral("а");
    seat.Pane().SendKey("Enter");
    ASSERT_TRUE(seat.Pane().WaitForText("Выход"));
    EXPECT_TRUE(seat.Pane().WaitForText("7а"));
    EXPECT_EQ(TmuxSession::Row(seat.Screen(), 3), "   ║ Фамилия:      Орлов                 ║") << seat.Screen();
    EXPECT_EQ(TmuxSession::Row(seat.Screen(), 5), "   ║ Класс:             7а               ║");
    seat.Press(ExitButton);
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), 0);
}

// A surname of 25 letters and a class sent as one write, as a paste, a slow
// connection or a lab's automation delivers them, reach the journal whole.
TEST_F(WholeExam, SurnameAndClassInOneBurstReachTheJournalWhole) {
    CopySamples({"vopros2.txt", "ball.txt"});
    const auto bank = ReadQuestionBank(Work() / "vopros2.txt", QuestionCount);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));
    ExamSeat& seat = StartSeat(Hand::Mouse);
    ASSERT_TRUE(seat.Pane().WaitForText("Фамилия:"));
    seat.Pane().SendLiteral("Константинопольская-Орлов\r10б\r");
    ASSERT_TRUE(seat.Pane().WaitForText("Выход"));
    seat.Press(SectionButton(2));
    AnswerAll(seat, bank, {true, true, true, true, true, true, true, true, true, true});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(seat.WaitForResult());
    seat.Pane().SendKey("Q", 2);
    ASSERT_TRUE(seat.Run().WaitForEnd());
    ExpectCleanEnd(seat);

    constexpr auto Line = tui::Cp866("Константинопольская-Орлов     10б  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(Journal()), std::string(Line.view()));
}

// rxvt-unicode reports plain movement after a click as motion with the left
// button (32). Gliding over "Вариант 4" with it must click nothing; the real
// click that follows must count.
TEST_F(WholeExam, RxvtMotionAfterAClickIsNoClick) {
    CopySamples({"vopros2.txt", "ball.txt"});
    ExamSeat& seat = StartSeat(Hand::Mouse);
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    ASSERT_TRUE(seat.WaitForQuestion(1, QuestionCount));
    const Cell answer = AnswerButton(4);
    for (int column = answer.column - 6; column <= answer.column + 6; ++column)
        seat.Pane().SendLiteral("\x1b[<32;" + std::to_string(column) + ";" + std::to_string(answer.row) + "M");
    EXPECT_FALSE(seat.Pane().WaitForText("Вы выбрали", 1500ms)) << "a motion report clicked";
    seat.Press(answer);
    EXPECT_TRUE(seat.WaitForConfirmation(4));
}

TEST_F(WholeExam, AnsweredWithTheMouse) {
    CopySamples({"vopros2.txt", "ball.txt"});
    const auto bank = ReadQuestionBank(Work() / "vopros2.txt", QuestionCount);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));

    ExamSeat& seat = StartSeat(Hand::Mouse);
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    // Five right of ten, the least that gives a 3. Question 1 is first
    // answered right and taken back with "Нет", then answered wrong.
    rejectRightFirst_ = true;
    AnswerAll(seat, bank, {false, true, true, false, true, false, false, true, false, true});
    if (HasFatalFailure()) return;
    LeaveResult(seat, "Результат ────── Отвечал: Иванов 7а класс ──────────", 5, 3);
    if (HasFatalFailure()) return;
    ExpectCleanEnd(seat);

    // The empty journal gets the line as its first.
    constexpr auto Line = tui::Cp866("              Иванов      7а  тема: 2  правильно   5 ,,балл: 3\r\n");
    EXPECT_EQ(ReadBytes(Journal()), std::string(Line.view()));
}

TEST_F(WholeExam, AnsweredWithTheKeyboardAlone) {
    CopySamples({"vopros3.txt"});
    constexpr auto Earlier = tui::Cp866("             Сидоров      9в  тема: 1  правильно  17 ,,балл: 5\r\n");
    WriteBytes(Journal(), Earlier.view());
    const auto bank = ReadQuestionBank(Work() / "vopros3.txt", QuestionCount);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));

    ExamSeat& seat = StartSeat(Hand::Keyboard);
    ASSERT_TRUE(seat.Identify("Петров", "10б"));
    seat.Press(SectionButton(3));
    // Eight right of ten, the least that gives a 4; it ends with Q and Page Down.
    AnswerAll(seat, bank, {true, true, false, true, true, true, false, true, true, true});
    if (HasFatalFailure()) return;
    LeaveResult(seat, "Результат ────── Отвечал: Петров 10б класс ──────────", 8, 4, "NPage");
    if (HasFatalFailure()) return;
    ExpectCleanEnd(seat);

    constexpr auto Line = tui::Cp866("              Петров     10б  тема: 3  правильно   8 ,,балл: 4\r\n");
    EXPECT_EQ(ReadBytes(Journal()), std::string(Earlier.view()) + std::string(Line.view()));
}

// "Нет" shows the same question again, as often as the student likes, drawn
// exactly as before; "Да" then moves on.
TEST_F(WholeExam, RejectedAnswerShowsTheSameQuestionAgain) {
    CopySamples({"vopros4.txt", "ball.txt"});
    ExamSeat& seat = StartSeat();
    ASSERT_TRUE(seat.Identify("Кузнецова", "8"));
    seat.Press(SectionButton(4));
    ASSERT_TRUE(seat.WaitForQuestion(1, QuestionCount));
    const std::string first = seat.Screen();
    for (const int answer : {2, 5}) {
        seat.Press(AnswerButton(answer));
        ASSERT_TRUE(seat.WaitForConfirmation(answer));
        seat.Press(NoButton);
        ASSERT_TRUE(seat.WaitForQuestion(1, QuestionCount));
        EXPECT_EQ(seat.Screen(), first) << "after \"Нет\" on answer " << answer;
    }
    seat.Press(AnswerButton(1));
    ASSERT_TRUE(seat.WaitForConfirmation(1));
    seat.Press(YesButton);
    ASSERT_TRUE(seat.WaitForQuestion(2, QuestionCount));
    EXPECT_NE(ShownQuestionLines(seat.Screen()), ShownQuestionLines(first));
}

}  // namespace
}  // namespace e2e
