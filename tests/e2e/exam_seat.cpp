#include "tests/e2e/exam_seat.h"

#include <algorithm>
#include <thread>

namespace e2e {

namespace {

constexpr int UnitsPerCell = 8;
constexpr int UnitsPerArrow = 4;

bool Shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// Presses of one arrow key or its opposite that bring `from` to `to`. They
// go in small bursts with a pause between, as a held key repeats: the
// program's keyboard buffer, like a PC's, drops keys beyond 15 waiting.
void Steer(const TmuxSession& pane, int from, int to, const std::string& less, const std::string& more) {
    constexpr int Burst = 5;
    const int presses = (to - from) / UnitsPerArrow;
    for (int left = presses < 0 ? -presses : presses; left > 0; left -= Burst) {
        pane.SendKey(presses < 0 ? less : more, std::min(left, Burst));
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace

std::string QuestionHeader(int number, int count) {
    return "Вопрос N" + std::to_string(number) + " ─ из " + std::to_string(count) + " ─ Отвечает: ";
}

ExamSeat::ExamSeat(const fs::path& program, const fs::path& workFolder, const fs::path& recordFolder, Hand hand,
                   const std::string& launcher)
    : run_(program, workFolder, recordFolder, 80, 25, launcher), hand_(hand) {}

::testing::AssertionResult ExamSeat::Identify(const std::string& surname, const std::string& className) {
    if (auto shown = Pane().WaitForText("Фамилия:"); !shown) return shown;
    Pane().SendLiteral(surname);
    Pane().SendKey("Enter");
    if (auto shown = Pane().WaitForText("Класс:"); !shown) return shown;
    Pane().SendLiteral(className);
    Pane().SendKey("Enter");
    return Pane().WaitForScreen("the section buttons", [](const std::string& screen) {
        return Shows(screen, "Раздел 7") && Shows(screen, "Выход") && Shows(screen, "Типы данных.");
    });
}

void ExamSeat::Press(Cell button) {
    if (hand_ == Hand::Keyboard) {
        PressWithKeys(button);
        return;
    }
    Pane().Click(button.column, button.row);
    pointerX_ = (button.column - 1) * UnitsPerCell;
    pointerY_ = (button.row - 1) * UnitsPerCell;
}

// Aims at the middle of the cell, a multiple of 4 units away from any
// pointer position the keys have reached from the start.
void ExamSeat::PressWithKeys(Cell button) {
    const int x = (button.column - 1) * UnitsPerCell + UnitsPerArrow;
    const int y = (button.row - 1) * UnitsPerCell + UnitsPerArrow;
    Steer(Pane(), pointerX_, x, "Left", "Right");
    Steer(Pane(), pointerY_, y, "Up", "Down");
    pointerX_ = x;
    pointerY_ = y;
    Pane().SendKey("Enter");
}

::testing::AssertionResult ExamSeat::WaitForQuestion(int number, int count) {
    const std::string header = QuestionHeader(number, count);
    return Pane().WaitForScreen("question " + std::to_string(number), [&](const std::string& screen) {
        return Shows(screen, header) && Shows(screen, "Вариант 5") && !Shows(screen, "Все верно?");
    });
}

::testing::AssertionResult ExamSeat::WaitForConfirmation(int answer) {
    const std::string chosen = "Вы выбрали " + std::to_string(answer) + " вариант";
    return Pane().WaitForScreen("the confirmation of answer " + std::to_string(answer), [&](const std::string& screen) {
        return Shows(screen, chosen) && Shows(screen, "Все верно?") && Shows(screen, "Нет");
    });
}

::testing::AssertionResult ExamSeat::WaitForResult() {
    return Pane().WaitForScreen("the result screen", [](const std::string& screen) {
        return Shows(screen, "Правильных ответов: ") && Shows(screen, "Оценка: ");
    });
}

}  // namespace e2e
