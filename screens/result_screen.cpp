// The result screen: who answered, the number of right answers and the grade,
// held until Q has been pressed twice.
#include <cstdint>

#include "screens/screens.h"
#include "core/exam_state.h"
#include "tui/colours.h"
#include "tui/console.h"
#include "base/cp866.h"
#include "tui/draw.h"

namespace screens {
namespace {

// "Результат ────── Отвечал: <surname> <class> класс ──────────"
constexpr auto ResultWord = tui::Cp866("Результат ────── Отвечал: ");
constexpr auto NameSeparator = tui::Cp866(" ");
constexpr auto ClassWord = tui::Cp866(" класс ──────────");
static_assert(ResultWord.size() == 26 && ClassWord.size() == 17);

constexpr auto RightAnswers = tui::Cp866("Правильных ответов: ");
constexpr auto GradeWord = tui::Cp866("Оценка: ");
static_assert(RightAnswers.size() == 20 && GradeWord.size() == 8);

constexpr int FigureColumn = 8;

// The key that ends the wait: capital Latin Q. Page Down gives 0 and then its
// scan code, which is the same number, so it counts as well.
constexpr std::uint8_t QuitKey = 'Q';

void WriteHeader() {
    tui::MoveCursor(5, 1);
    tui::WriteText(ResultWord);
    tui::WriteText(exam::Candidate.surname);
    tui::WriteText(NameSeparator);
    tui::WriteText(exam::Candidate.className);
    tui::WriteText(ClassWord);
}

void WriteFigures() {
    tui::SetBackground(tui::Blue);
    tui::MoveCursor(FigureColumn, 4);
    tui::WriteText(RightAnswers);
    tui::WriteNumber(exam::CorrectCount);
    tui::MoveCursor(FigureColumn, 6);
    tui::WriteText(GradeWord);
    tui::WriteNumber(exam::Grade);
}

// Every other key is read and dropped.
void WaitForQuitKey() {
    while (tui::ReadKey() != QuitKey) {
    }
}

}  // namespace

void ShowResult() {
    tui::SetBackground(tui::Cyan);
    tui::SetTextColor(tui::White);
    tui::ClearScreen();
    WriteHeader();
    tui::DrawPanel(5, 2, 46, 8, tui::Blue, tui::White);
    WriteFigures();
    WaitForQuitKey();
    WaitForQuitKey();
}

}  // namespace screens
