// The state of one test, owned by the test driver and read by the screens.
// All of it is zero when the program starts.
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "tui/one_based.h"
#include "tui/text.h"

namespace exam {

struct CandidateRecord {
    tui::Text<255> surname;
    tui::Text<255> className;
};

// Written only by the start screen.
extern CandidateRecord Candidate;

extern std::int16_t QuestionCount;  // 10 or 20
extern std::int16_t CorrectCount;   // answers scored right
extern std::int16_t Grade;          // 2 to 5

// Order[i] is the slot that receives the i-th question of the file.
using OrderTable = tui::OneBased<std::int16_t, MaxQuestions>;
extern OrderTable Order;

// Back to all zero, as at program start (for tests).
void ResetTestState();

}  // namespace exam
