#include "core/exam_clock.h"

#include "tui/program_exit.h"

namespace exam {

ExamClockState ExamClock;

namespace {

constexpr std::uint16_t LastTickOfSecond = 16;   // 17 ticks a counted second
constexpr std::uint16_t LastSecondOfMinute = 59;  // 60 counted seconds a minute

// Puts the saved handler back if the clock is attached; also on the
// program's ways out (the run-time error report, the break key).
void ReleaseClock() noexcept {
    if (!ExamClock.Attached) return;
    ExamClock.Attached = false;
    tui::SetTickHandler(ExamClock.SavedHandler);
}

}  // namespace

void StartClock(std::int16_t limit) {
    ExamClock.TimeLimit = limit;
    ExamClock.TimeUp = false;
    ExamClock.Minutes = 0;
    ExamClock.Seconds = 0;
    ExamClock.SavedHandler = tui::GetTickHandler();
    tui::SetReleaseHook(&ReleaseClock);
    ExamClock.Attached = true;
    tui::SetTickHandler(&OnTimerTick);
}

void StopClock() { ReleaseClock(); }

void OnTimerTick() noexcept {
    if (ExamClock.Ticks < LastTickOfSecond) {
        ++ExamClock.Ticks;
        return;
    }
    ExamClock.Ticks = 0;
    if (ExamClock.Seconds < LastSecondOfMinute) {
        ++ExamClock.Seconds;
        return;
    }
    ExamClock.Seconds = 0;
    if (static_cast<int>(ExamClock.Minutes) < ExamClock.TimeLimit)
        ++ExamClock.Minutes;
    else
        ExamClock.TimeUp = true;
}

void ResetExamClock() {
    ReleaseClock();
    ExamClock = ExamClockState{};
}

}  // namespace exam
