// The state of one exam, owned by the exam driver (program/driver.cpp) and
// read by the screens; only the start screen writes a part of it, Candidate.
// All of it is zero when the program starts.
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "base/one_based.h"
#include "base/text.h"

namespace exam {

struct CandidateRecord {
    tui::Text<255> surname;
    tui::Text<255> className;
};

// In the program only the start screen writes it (the two typed lines); the
// driver hands it to the journal, the question and result screens show it.
// Tests set it through their stand-in screens and fixtures.
extern CandidateRecord Candidate;

extern std::int16_t QuestionCount;  // 10 or 20
extern std::int16_t CorrectCount;   // answers scored right
extern std::int16_t Grade;          // 2 to 5

// Order[i] is the slot that receives the i-th question of the file.
using OrderTable = tui::OneBased<std::int16_t, MaxQuestions>;
extern OrderTable Order;

// Answers[i]: the answer confirmed for the i-th question asked, 1 to 5; 0
// for a question not reached before the time ran out.
using AnswerTable = tui::OneBased<std::int16_t, MaxQuestions>;
extern AnswerTable Answers;

// Back to all zero, as at program start (for tests).
void ResetExamState();

}  // namespace exam
