// The run-time error report: its form on standard output, and the way out
// with the error number, the line for the teacher after it.
#include "core/run_error.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/error_numbers.h"
#include "core/error_places.h"
#include "core/file_failure_line.h"
#include "core/file_outcome.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_backend.h"
#include "tui/backend.h"
#include "tui/program_exit.h"

namespace {

namespace places = exam::places;

TEST(RunError, ReportFormat) {
    const struct {
        std::uint16_t code;
        exam::ErrorPlace place;
        std::string_view text;
    } cases[] = {
        {2, {0x0001, 0x0010}, "Runtime error 002 at 0001:0010!\n"},
        {101, {0x0002, 0x00A0}, "Runtime error 101 at 0002:00A0!\n"},
        {162, {0xBEEF, 0xFFFF}, "Runtime error 162 at BEEF:FFFF!\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(exam::FormatRunError(c.code, c.place), c.text);
}

TEST(RunError, ReleasesTheTickHandlerFirstAndLeavesWithTheNumber) {
    scripted::ScriptedBackend backend;
    tui::UseBackend(backend);
    static bool released = false;
    released = false;
    tui::SetReleaseHook([]() noexcept { released = true; });
    try {
        exam::RunError(5, places::JournalOpen, "ball.txt: нет доступа");
        ADD_FAILURE() << "RunError returned";
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 5);
        EXPECT_EQ(end.report, "Runtime error 005 at 0002:0010!\n");
        EXPECT_EQ(end.message, "ball.txt: нет доступа\n");
    }
    EXPECT_TRUE(released);
    tui::SetReleaseHook(nullptr);
}

// What an error came from besides the system's answer reaches standard
// error: a lock another program held too long has its own line, a file
// that kept being replaced under its name a note before the number's line,
// a refused folder of pending results the line that says why.
TEST(RunError, TheOutcomesCauseIsSaidOnStandardError) {
    test_support::ResetEverything();
    scripted::ScriptedBackend backend;
    tui::UseBackend(backend);
    const test_support::TempFolder folder;
    struct CauseCase {
        const char* name;
        exam::FileCause cause;
        std::string message;
        std::uint16_t number = exam::HardwareFailure;
        exam::ErrorPlace place = places::JournalTail;
        std::string detail = "";
    };
    const std::string systemLine =
        exam::FileErrorLine(exam::HardwareFailure, places::JournalTail, "BALL.TXT", folder.Path()) + "\n";
    const std::vector<CauseCase> cases = {
        {"System", exam::FileCause::System, systemLine},
        {"KeptReplaced", exam::FileCause::KeptReplaced,
         "BALL.TXT: " + std::string(exam::KeptReplacedWords) + "\n" + systemLine},
        {"LockHeld", exam::FileCause::LockHeld,
         "BALL.TXT: журнал в папке " + folder.Path() +
             " занят другой программой, результат теста не записан — закройте программу, которая держит журнал, "
             "и пройдите тест снова\n"},
        {"PendingFolderRefused", exam::FileCause::PendingFolderRefused,
         "ball.d: папки результатов в папке " + folder.Path() +
             " нет или её нельзя взять (её нет), поэтому тест не начат — учитель готовит папку урока командой "
             "exam-lesson " + folder.Path() + "\n",
         exam::PathNotFound, places::JournalOpen, "её нет"},
    };
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        tui::ClearLeavingNotes();
        try {
            exam::FileOutcome outcome = exam::OfFile(exam::Failure(c.number, 0, c.cause), "BALL.TXT");
            outcome.detail = c.detail;
            exam::StopOnFileError(outcome, c.place);
            ADD_FAILURE() << "StopOnFileError returned";
        } catch (const scripted::ProgramEnded& end) {
            EXPECT_EQ(end.status, c.number);
            EXPECT_EQ(end.report, exam::FormatRunError(c.number, c.place));
            EXPECT_EQ(end.message, c.message);
        }
    }
    test_support::ResetEverything();
}

}  // namespace
