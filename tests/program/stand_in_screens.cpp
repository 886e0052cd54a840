/*
 * Answers the driver from Current without waiting for input and notes in Record the program's
 * state at each call. AskQuestion sets attempt and lastSlot, which ConfirmAnswer reads, so a
 * confirmation always concerns the question asked last. All of this is global, so Use must come
 * before each run.
 */
#include "tests/program/stand_in_screens.h"

#include <filesystem>
#include <string>
#include <utility>

#include "screens/screens.h"
#include "core/exam_clock.h"
#include "core/exam_state.h"
#include "core/question_bank.h"
#include "tui/console.h"
#include "tui/mouse_driver.h"

namespace stand_in {

Script Current;
Seen Record;

namespace {
int attempt = 0;
std::int16_t lastSlot = 0;
}  // namespace

void Use(Script script) {
    Current = std::move(script);
    Record = Seen{};
    attempt = 0;
    lastSlot = 0;
}

// Tries 1 to 5 against the question bank; a slot where none is right also gives 1.
std::int16_t RightAnswer(std::int16_t slot) {
    for (std::int16_t answer = 1; answer <= 5; ++answer)
        if (exam::IsRightAnswer(slot, answer)) return answer;
    return 1;
}

// The process's open files that are the test's own: vopros<N>.txt or ball.txt.
int OpenTestFiles() {
    int open = 0;
    std::error_code error;
    // An unreadable directory counts as no open files, and a descriptor whose link cannot be read
    // gives an empty name, which matches nothing.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).filename().string();
        if (target == "ball.txt" || target.rfind("vopros", 0) == 0) ++open;
    }
    return open;
}

std::int16_t WrongAnswer(std::int16_t slot) { return RightAnswer(slot) == 1 ? 2 : 1; }

}  // namespace stand_in

namespace screens {

using stand_in::Current;
using stand_in::Record;

std::int16_t ChooseSection() {
    Record.pointerShownAtStart = tui::PointerVisible();
    exam::Candidate.surname.Assign(Current.surname);
    exam::Candidate.className.Assign(Current.className);
    // Something on the screen, so that the end is seen to clear it.
    tui::SetBackground(1);
    tui::ClearScreen();
    tui::WriteText("start screen");
    return Current.section;
}

std::int16_t AskQuestion(std::int16_t slot) {
    using stand_in::attempt;
    using stand_in::lastSlot;
    // Only repeats in a row count up: slots 4, 4, 7, 4 give attempts 1, 2, 1, 1.
    attempt = slot == lastSlot ? attempt + 1 : 1;
    lastSlot = slot;
    Record.asked.push_back(slot);
    Record.askedFirstLine.emplace_back(exam::QuestionBank.QuestionText[1][static_cast<std::size_t>(slot)].View());
    Current.whileAsked(slot, attempt);
    return Current.answer(slot, attempt);
}

std::int16_t ConfirmAnswer(std::int16_t answer) {
    Record.confirmed.push_back(answer);
    // With 2 refusals, attempts 1 and 2 return 2 ("Нет") and attempt 3 returns 1 ("Да").
    return stand_in::attempt <= Current.refusals(stand_in::lastSlot) ? 2 : 1;
}

void ShowResult() {
    Record.resultShown = true;
    Record.pointerHiddenAtResult = !tui::PointerVisible();
    Record.clockAttachedAtResult = exam::ExamClock.Attached;
    Record.filesOpenAtResult = stand_in::OpenTestFiles();
    Record.resultCorrect = exam::CorrectCount;
    Record.resultGrade = exam::Grade;
}

}  // namespace screens
