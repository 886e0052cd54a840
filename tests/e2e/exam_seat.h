// One student's seat: the exam program run in a pane of its own, and the
// moves of a student on its screens. A seat presses buttons with the mouse
// (a click on the button) or with the keyboard alone (arrow keys bring the
// pointer to the button, half a cell a press, then Enter).
#pragma once

#include <string>

#include "tests/e2e/program_run.h"

namespace e2e {

struct Cell {
    int column = 0;
    int row = 0;
};

// Cells inside the program's buttons (on the face row).
constexpr Cell SectionButton(int number) { return {70, number == 8 ? 24 : 6 + 2 * number}; }
inline constexpr Cell ExitButton = SectionButton(8);
constexpr Cell AnswerButton(int answer) { return {10 + 15 * (answer - 1), 23}; }
inline constexpr Cell YesButton{33, 11};
inline constexpr Cell NoButton{45, 11};

enum class Hand { Mouse, Keyboard };

// The header of a question screen, e.g. "Вопрос N3 ─ из 10".
std::string QuestionHeader(int number, int count);

class ExamSeat {
public:
    ExamSeat(const fs::path& program, const fs::path& workFolder, const fs::path& recordFolder, Hand hand = Hand::Mouse,
             const std::string& launcher = {});

    ProgramRun& Run() { return run_; }
    TmuxSession& Pane() { return run_.Pane(); }
    const std::string& Screen() const { return run_.Pane().LastScreen(); }

    // Start screen: waits for each field and types into it (UTF-8 text,
    // then Enter); waits for the section buttons.
    ::testing::AssertionResult Identify(const std::string& surname, const std::string& className);
    // Presses a button with the seat's hand.
    void Press(Cell button);
    // A question screen with the given header, no confirmation over it.
    ::testing::AssertionResult WaitForQuestion(int number, int count);
    // The confirmation of an answer.
    ::testing::AssertionResult WaitForConfirmation(int answer);
    // The result screen.
    ::testing::AssertionResult WaitForResult();

private:
    void PressWithKeys(Cell button);

    ProgramRun run_;
    Hand hand_;
    // Where the program's pointer stands, in its units of 8 a cell; it
    // starts at (320, 100), cell (41, 13).
    int pointerX_ = 320;
    int pointerY_ = 100;
};

}  // namespace e2e
