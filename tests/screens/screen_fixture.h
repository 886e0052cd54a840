// What every screen test starts from: the scripted back end in use and all
// of the program's state as at program start (an empty exam state too).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/question_bank.h"
#include "core/exam_state.h"
#include "tests/support/program_state.h"
#include "tests/support/screen_picture.h"
#include "tui/console.h"
#include "tui/mouse_driver.h"
#include "tui/timer.h"

namespace screens_test {

class ScreenTest : public test_support::ProgramStateTest {
protected:
    // A click on a cell, a while after what came before: the pick loop of
    // the screen before (or a missed click's pause) is over by then, so the
    // click reaches the wait it is meant for.
    void Click(int column, int row) { backend.Pause(std::chrono::seconds(2)).ClickCell(column, row); }

    static void SetCandidate(std::string_view surname, std::string_view className) {
        exam::Candidate.surname.Assign(surname);
        exam::Candidate.className.Assign(className);
    }

    // Stores a question as the loader does: its text lines, then the
    // terminator line, and the line count.
    static void StoreQuestion(std::int16_t slot, std::initializer_list<std::string_view> lines,
                              std::string_view terminator) {
        const auto s = static_cast<std::size_t>(slot);
        std::size_t line = 1;
        for (std::string_view text : lines) exam::QuestionBank.QuestionText[line++][s].Assign(text);
        exam::QuestionBank.QuestionText[line][s].Assign(terminator);
        exam::QuestionBank.LineCount[s] = exam::LineCountFor(line);
    }
};

}  // namespace screens_test
