#include "program/driver.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <random>
#include <utility>

#include "screens/screens.h"
#include "core/answers_record.h"
#include "core/error_places.h"
#include "core/exam_clock.h"
#include "core/exam_state.h"
#include "core/file_failure_line.h"
#include "core/file_outcome.h"
#include "core/grading.h"
#include "core/journal.h"
#include "core/lab_group.h"
#include "core/question_bank.h"
#include "core/test_result.h"
#include "core/test_status.h"
#include "tui/colours.h"
#include "tui/console.h"
#include "base/one_based.h"
#include "tui/pointer.h"
#include "tui/program_exit.h"
#include "tui/timer.h"

namespace exam {

namespace {

constexpr int Transpositions = 100;


// One and a half counted minutes a question.
constexpr std::int16_t TimeLimitFor(std::int16_t count) { return RoundedShare(count, 150); }

static_assert(TimeLimitFor(10) == 15 && TimeLimitFor(20) == 30);

// A failed file step stops the program at its place, with the line its
// outcome makes (the file, what happened, the system's answer).
void Check(const FileOutcome& outcome, ErrorPlace place) {
    if (!outcome.Failed()) return;
    GiveUpLabGroup();
    StopOnFileError(outcome, place);
}

std::uint32_t SeedFromTimeOfDay() {
    const tui::TimeOfDay now = tui::GetTime();
    return ((now.hours * 60U + now.minutes) * 60U + now.seconds) * 100U + now.hundredths;
}

// Order[i] := i, then 100 random transpositions (not a uniform shuffle; the
// order may come out as it was).
void ShuffleOrder(std::int16_t count) {
    std::minstd_rand generator(SeedFromTimeOfDay());
    std::uniform_int_distribution<int> draw(1, count);
    for (std::int16_t i = 1; i <= count; ++i) Order[static_cast<std::size_t>(i)] = i;
    for (int n = 0; n < Transpositions; ++n) {
        const auto j = static_cast<std::size_t>(draw(generator));
        const auto k = static_cast<std::size_t>(draw(generator));
        std::swap(Order[j], Order[k]);
    }
}

// Asks every slot in turn while time is left. A question on the screen when
// the time runs out is still answered and scored.
void AskQuestions() {
    for (std::int16_t i = 1; i <= QuestionCount && !ExamClock.TimeUp; ++i) {
        std::int16_t answer = 0;  // 1 to 5
        do {
            NoteQuestionShown(i);
            answer = screens::AskQuestion(i);
        } while (screens::ConfirmAnswer(answer) != screens::YesButton);
        Answers[static_cast<std::size_t>(i)] = answer;
        if (IsRightAnswer(i, answer)) ++CorrectCount;
    }
}

// What the answers record says of the test beside its answers.
AnswersEnd EndOfTest(std::int16_t section) {
    AnswersEnd end;
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &end.ended);
    end.section = section;
    end.timeUp = ExamClock.TimeUp;
    end.minutes = ExamClock.Minutes;
    end.seconds = ExamClock.Seconds;
    end.checksum = QuestionBankChecksum();
    return end;
}

[[noreturn]] void EndRun() {
    tui::SetBackground(tui::Black);
    tui::ClearScreen();
    tui::MouseCall(tui::HidePointer);
    tui::EndProgram(0);
}

}  // namespace

void RunExam() {
    tui::MouseCall(tui::ShowPointer);
    const std::int16_t section = screens::ChooseSection();  // 1 to 7, or "Выход"
    if (section == screens::ExitButton) {
        GiveUpLabGroup();
        EndRun();
    }

    QuestionCount = SectionQuestionCount[static_cast<std::size_t>(section)];
    const std::int16_t timeLimit = TimeLimitFor(QuestionCount);
    ShuffleOrder(QuestionCount);

    StartClock(timeLimit);
    Check(OpenQuestionBank(section), places::BankOpen);
    // The journal's check, the pending folder and the test's own file in it.
    Check(OpenJournal(), places::JournalOpen);
    // The running test's status file, beside its result: for the teacher's
    // view of the lesson. A test without one goes on all the same.
    if (const int pending = PendingFolderOfTest(); pending >= 0)
        CreateTestStatus(pending, TestResultId(), TestResultFileMode(), section);
    Check(WriteJournalHead(Candidate, section), places::JournalHead);
    NoteAnswersRecord();
    CorrectCount = 0;
    Answers = {};
    LoadQuestionBank(QuestionCount, Order);

    AskQuestions();
    StopClock();
    Grade = GradeFor(CorrectCount, QuestionCount);

    // The journal's line and the answers line are committed together, as
    // the test's own file, before the result screen; then merged into the
    // journal when nobody holds it (core/journal.h).
    const AnswersLine answers = KeptAnswersLine(EndOfTest(section));
    Check(WriteJournalTail(CorrectCount, Grade, answers), places::JournalTail);
    Check(CloseJournal(), places::JournalClose);
    // The result is committed: the running test's status file goes.
    EndTestStatus();
    // Where the line went straight into the journal, the answers follow it,
    // and their failure is only reported.
    if (!JournalTookAnswers()) WriteAnswersRecord(answers);
    // No file is opened, and nothing done in the pending folder, with the
    // lab group again.
    GiveUpLabGroup();
    Check(CloseQuestionBank(), places::BankClose);
    tui::MouseCall(tui::HidePointer);
    screens::ShowResult();
    EndRun();
}

}  // namespace exam
