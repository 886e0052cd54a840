/*
 * Puts the scripted machine and the exam core's global state back by calling one reset per module
 * in a fixed order, the exam clock first.
 */
#include "tests/support/program_state.h"

#include "core/answers_record.h"
#include "core/exam_clock.h"
#include "core/exam_state.h"
#include "core/journal.h"
#include "core/question_bank.h"
#include "core/test_status.h"
#include "tests/support/scripted_backend.h"

namespace test_support {

void ResetEverything() {
    exam::ResetExamClock();
    scripted::ResetMachine();
    exam::ResetExamState();
    exam::ResetQuestionBank();
    exam::ResetJournal();
    exam::ResetAnswersRecord();
    exam::ResetTestStatus();
}

}  // namespace test_support
