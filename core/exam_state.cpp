/*
 * Holds the one shared instance of each exam global.
 */
#include "core/exam_state.h"

namespace exam {

CandidateRecord Candidate;
std::int16_t QuestionCount = 0;
std::int16_t CorrectCount = 0;
std::int16_t Grade = 0;
OrderTable Order{};
AnswerTable Answers{};

// A global added above needs a line here, or its value survives the reset.
void ResetExamState() {
    Candidate = {};
    QuestionCount = 0;
    CorrectCount = 0;
    Grade = 0;
    Order = {};
    Answers = {};
}

}  // namespace exam
