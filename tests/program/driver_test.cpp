// Whole runs of the driver with stand-in screens and virtual time.
#include "program/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "core/checksum.h"
#include "core/error_numbers.h"
#include "core/error_places.h"
#include "core/file_failure_line.h"
#include "core/system_error_words.h"
#include "core/exam_clock.h"
#include "core/exam_state.h"
#include "core/question_bank.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/folder.h"
#include "tests/support/teacher_merge.h"
#include "tests/support/lock_holder.h"
#include "tests/support/program_state.h"
#include "tests/program/stand_in_screens.h"
#include "tui/console.h"
#include "base/cp866.h"
#include "tui/mouse_driver.h"
#include "tui/pointer.h"
#include "tui/program_exit.h"
#include "tui/readback.h"
#include "tui/timer.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

// The bank and the journal are compared byte by byte in code page 866, so the words are converted
// once here. Each std::string copies the bytes before the temporary Cp866 value is gone.
const std::string QuestionWord(tui::Cp866("Вопрос ").view());
const std::string Surname(tui::Cp866("Иванов").view());
const std::string ClassName(tui::Cp866("10а").view());

// `blocks` questions "Вопрос k", the right answer of question k being k mod 5 + 1.
std::string Bank(int blocks) {
    // Each block is two lines, the text and "#" with its answer, so Bank(3) has six lines. The
    // answers cycle through 1 to 5: question 1 has 2, question 4 has 5, question 5 has 1.
    std::string file;
    for (int k = 1; k <= blocks; ++k)
        file += QuestionWord + std::to_string(k) + "\r\n#" + std::to_string(k % 5 + 1) + "\r\n";
    return file;
}

// The journal line a run leaves, for this student and section.
std::string JournalLine(int section, int correct, int grade) {
    // The count is right-aligned in three columns: 7 becomes "  7" and 17 becomes " 17". It must
    // not exceed 999, since the subtraction is unsigned and would wrap for longer text.
    std::string correctText = std::to_string(correct);
    correctText.insert(0, 3 - correctText.size(), ' ');
    // The padding is fixed for this student: 14 blanks and the six letters of the surname fill 20
    // columns, 5 blanks and the three characters of the class fill 8. Another Surname or ClassName
    // of a different length needs other numbers here.
    return std::string(14, ' ') + Surname + "     " + ClassName + std::string(tui::Cp866("  тема: ").view()) +
           std::to_string(section) + std::string(tui::Cp866("  правильно ").view()) + correctText +
           std::string(tui::Cp866(" ,,балл: ").view()) + std::to_string(grade) + "\r\n";
}

// Right answers for the first `right` questions asked, wrong ones after.
stand_in::Script RightForFirst(std::int16_t section, int right) {
    stand_in::Script script;
    script.section = section;
    script.surname = Surname;
    script.className = ClassName;
    // The slot is the place in the asking order, not the block in the file, so exactly `right`
    // answers are correct whatever the shuffle. The unnamed second parameter is the attempt: a
    // repeated question gets the same answer.
    script.answer = [right](std::int16_t slot, int) {
        return slot <= right ? stand_in::RightAnswer(slot) : stand_in::WrongAnswer(slot);
    };
    return script;
}

// Runs the real driver in this process against the scripted backend. A test writes the files it
// needs, calls Run with a script of the student's behaviour, and then compares the returned end,
// stand_in::Record and the files left behind.
class DriverTest : public test_support::ProgramStateTest {
protected:
    // The script is taken by value, so a test can still use its own copy after the run to work out
    // what it expects.
    scripted::ProgramEnded Run(stand_in::Script script) {
        stand_in::Use(std::move(script));
        try {
            // The end of the program arrives as a ProgramEnded exception instead of a process
            // exit; it carries the status, the report and the text for standard error.
            exam::RunExam();
        } catch (const scripted::ProgramEnded& end) {
            return end;
        }
    }

    // The handler attached before the run is back and counts the ticks again.
    void ExpectMachineTickAttached() {
        // Two checks, because the right handler alone does not show that ticks still reach it: a
        // second of virtual time must also move the count.
        EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
        const auto before = tui::MachineTickCount();
        backend.Advance(std::chrono::seconds(1));
        EXPECT_GT(tui::MachineTickCount(), before);
    }

    // Coordinates start at 1. ASSERT leaves this helper at the first wrong cell, so a bad screen
    // gives one message instead of one per cell. The foreground is not compared, as a blank shows
    // only its background.
    void ExpectBlackClearedScreen() {
        for (int y = 1; y <= tui::ScreenHeight; ++y)
            for (int x = 1; x <= tui::ScreenWidth; ++x) {
                const tui::Cell cell = tui::CellAt(x, y);
                ASSERT_EQ(cell.ch, ' ') << x << "," << y;
                ASSERT_EQ(cell.Background(), 0) << x << "," << y;
            }
    }

    // Made before the body of each test, which names its files without a path. Tests with several
    // cases put a folder of their own on top, so no case finds the files of the one before.
    test_support::TempFolder folder_;
};

// One run and its expected grade. The section also sets the number of questions: 20 for section 1,
// 10 for section 2.
struct GradeCase {
    std::int16_t section;
    int right;
    int grade;
};

TEST_F(DriverTest, GradesAgainstTheThresholdsOfTheQuestionCount) {
    // The rows stand on both sides of each threshold. Shares of 50, 75 and 85 percent fit all of
    // them: of ten questions 7.5 is first reached with 8 and 8.5 with 9, of twenty the limits are
    // 10, 15 and 17.
    const std::vector<GradeCase> cases = {
        {2, 4, 2}, {2, 5, 3}, {2, 7, 3}, {2, 8, 4}, {2, 9, 5}, {2, 10, 5},
        {1, 9, 2}, {1, 10, 3}, {1, 14, 3}, {1, 15, 4}, {1, 16, 4}, {1, 17, 5},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE("section " + std::to_string(c.section) + ", " + std::to_string(c.right) + " right");
        // All cases run in one process, while exam::QuestionCount, exam::Order and
        // stand_in::Record are global, so each case must start from a fresh state.
        test_support::ResetEverything();
        const test_support::TempFolder run;
        WriteFile("vopros" + std::to_string(c.section) + ".txt", Bank(20));
        WriteFile("ball.txt", "");
        const auto end = Run(RightForFirst(c.section, c.right));
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.report, "");
        EXPECT_EQ(exam::QuestionCount, c.section == 1 ? 20 : 10);
        // Nothing is refused in this script, so the number of askings equals the number of
        // questions.
        EXPECT_EQ(stand_in::Record.asked.size(), static_cast<std::size_t>(exam::QuestionCount));
        EXPECT_EQ(stand_in::Record.resultCorrect, c.right);
        EXPECT_EQ(stand_in::Record.resultGrade, c.grade);
        EXPECT_EQ(ReadFile("ball.txt"), JournalLine(c.section, c.right, c.grade));
    }
}

TEST_F(DriverTest, NoAsksTheSameQuestionAgainAndOnlyTheConfirmedAnswerCounts) {
    WriteFile("vopros3.txt", Bank(10));
    WriteFile("ball.txt", "");
    stand_in::Script script = RightForFirst(3, 10);
    // The value is how many times "No" comes before "Yes". Attempts count from 1, so slot 1 is
    // settled at attempt 4 and slot 2 at attempt 3.
    script.refusals = [](std::int16_t slot) { return slot == 1 ? 3 : slot == 2 ? 2 : 0; };
    // Slot 1: right three times but refused, then a wrong answer accepted.
    // Slot 2: wrong twice and refused, then the right answer accepted.
    script.answer = [](std::int16_t slot, int attempt) {
        if (slot == 1) return attempt <= 3 ? stand_in::RightAnswer(slot) : stand_in::WrongAnswer(slot);
        if (slot == 2) return attempt <= 2 ? stand_in::WrongAnswer(slot) : stand_in::RightAnswer(slot);
        return stand_in::RightAnswer(slot);
    };
    const auto end = Run(script);
    EXPECT_EQ(end.status, 0);
    // Four askings of slot 1, three of slot 2 and one of each of the other eight make 15.
    const std::vector<std::int16_t> asked = {1, 1, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(stand_in::Record.asked, asked);
    // The confirmation follows every asking, the refused ones included.
    EXPECT_EQ(stand_in::Record.confirmed.size(), asked.size());
    // Only slot 1 ends wrong. If its three refused right answers counted as well, the result would
    // be 12.
    EXPECT_EQ(stand_in::Record.resultCorrect, 9);
    EXPECT_EQ(stand_in::Record.resultGrade, 5);
}

// One moment at which the time is moved on, and how far the exam then gets.
struct TimeCase {
    const char* name;
    std::uint64_t ticksBy;  // the tick reached while question 3 is on the screen
    std::size_t asked;
    int correct;
    int grade;
};

TEST_F(DriverTest, TimeRunningOutEndsTheExamAfterTheQuestionOnTheScreen) {
    // The limit lies at tick 16320. Reached during question 3, it still lets that answer count,
    // but slots 4 to 10 are never asked and 3 of 10 gives a 2. One tick less and all ten are
    // asked.
    for (const TimeCase& c : {TimeCase{"TimeUpDuringQuestion3", 16'320, 3, 3, 2},
                              TimeCase{"OneTickShort", 16'319, 10, 10, 5}}) {
        SCOPED_TRACE(c.name);
        test_support::ResetEverything();
        // This local backend hides the fixture's member of the same name. Each case needs its own,
        // so that virtual time starts anew and tick numbers can be given as absolute values.
        scripted::ScriptedBackend backend;
        tui::UseBackend(backend);
        const test_support::TempFolder run;
        WriteFile("vopros4.txt", Bank(10));
        WriteFile("ball.txt", "");
        stand_in::Script script = RightForFirst(4, 10);
        script.whileAsked = [&backend, &c](std::int16_t slot, int attempt) {
            // Advance takes a step, not a point in time, so the time already passed is subtracted
            // from the time of the wanted tick.
            if (slot == 3 && attempt == 1) backend.Advance(scripted::TickTime(c.ticksBy) - backend.Now());
        };
        const auto end = Run(script);
        EXPECT_EQ(end.status, 0);
        // The total matches exactly, so the jump during question 3 is the only thing that brings
        // ticks in this run.
        EXPECT_EQ(backend.TicksDispatched(), c.ticksBy);
        EXPECT_EQ(stand_in::Record.asked.size(), c.asked);
        EXPECT_EQ(stand_in::Record.resultCorrect, c.correct);
        EXPECT_EQ(stand_in::Record.resultGrade, c.grade);
        EXPECT_EQ(ReadFile("ball.txt"), JournalLine(4, c.correct, c.grade));
    }
    // The backends of the loop no longer exist here; the fixture's own is put back so that nothing
    // after this point reaches a destroyed one.
    tui::UseBackend(backend);
}

TEST_F(DriverTest, AsksEachOfTheFirstQuestionsOfTheFileOnce) {
    WriteFile("vopros5.txt", Bank(12));
    WriteFile("ball.txt", "");
    // The answers do not matter for the order, so all of them are wrong.
    const auto end = Run(RightForFirst(5, 0));
    EXPECT_EQ(end.status, 0);
    const std::vector<std::int16_t> slots = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(stand_in::Record.asked, slots);
    // A multiset keeps repeats, so a count of 1 rules out both a missing question and one asked
    // twice. With ten askings in all, none is left for questions 11 and 12 of the file.
    std::multiset<std::string> questions(stand_in::Record.askedFirstLine.begin(), stand_in::Record.askedFirstLine.end());
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(questions.count(QuestionWord + std::to_string(k)), 1u) << k;
    // Question i of the file is asked in place Order[i].
    for (std::size_t i = 1; i <= 10; ++i)
        EXPECT_EQ(stand_in::Record.askedFirstLine[static_cast<std::size_t>(exam::Order[i]) - 1],
                  QuestionWord + std::to_string(i));
}

TEST_F(DriverTest, TheOrderComesFromTheTimeOfDay) {
    // Makes a complete run at the given time of day and returns a copy of the first lines in
    // asking order; the copy matters because the next call resets the global record.
    auto askingOrder = [this](tui::TimeOfDay time) {
        test_support::ResetEverything();
        tui::UseBackend(backend);
        backend.SetLocalTime(time);
        const test_support::TempFolder run;
        WriteFile("vopros6.txt", Bank(20));
        WriteFile("ball.txt", "");
        EXPECT_EQ(Run(RightForFirst(6, 0)).status, 0);
        return stand_in::Record.askedFirstLine;
    };
    const auto first = askingOrder({9, 15, 0, 0});
    EXPECT_EQ(askingOrder({9, 15, 0, 0}), first);
    // Differs from the first time in the last field alone, so even the finest part of the time
    // must influence the order.
    EXPECT_NE(askingOrder({9, 15, 0, 1}), first);
    EXPECT_NE(askingOrder({14, 2, 31, 77}), first);
}

TEST_F(DriverTest, FinishesAfterAHiddenPointerClosedFilesAndBlackScreen) {
    WriteFile("vopros7.txt", Bank(10));
    WriteFile("ball.txt", "");
    const auto end = Run(RightForFirst(7, 6));
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(stand_in::Record.pointerShownAtStart);
    EXPECT_TRUE(stand_in::Record.resultShown);
    EXPECT_TRUE(stand_in::Record.pointerHiddenAtResult);
    EXPECT_FALSE(stand_in::Record.clockAttachedAtResult);
    EXPECT_EQ(stand_in::Record.filesOpenAtResult, 0);
    ExpectBlackClearedScreen();
    // Hidden twice after one show: one more show does not bring it back.
    tui::MouseCall(tui::ShowPointer);
    // In a DOS mouse driver the pointer is visible while a counter is 0: it goes from -1 to 0 with
    // the first show, to -2 with two hides, and the show above brings it only to -1.
    EXPECT_FALSE(tui::PointerVisible());
    ExpectMachineTickAttached();
}

TEST_F(DriverTest, ExitOpensNoFileAndNeverStartsTheClock) {
    // Section 8 is the exit entry of the menu. The folder stays empty on purpose: an attempt to
    // open a question file would end with status 2 instead of 0.
    stand_in::Script script = RightForFirst(8, 0);
    const auto end = Run(script);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(test_support::ListFolder(), "") << "no file is needed or made";
    EXPECT_FALSE(stand_in::Record.resultShown);
    EXPECT_TRUE(stand_in::Record.asked.empty());
    // Starting the clock saves the handler it replaces, so a null value here shows that it never
    // ran.
    EXPECT_EQ(exam::ExamClock.SavedHandler, nullptr) << "the clock was started";
    EXPECT_FALSE(tui::PointerVisible());
    ExpectBlackClearedScreen();
    ExpectMachineTickAttached();
}

// One set of files in the folder and the end it must lead to. The members with defaults are used
// by few rows; bankBytes has an effect only when bank is true.
struct FailureCase {
    const char* name;
    bool bank;
    std::string bankBytes;
    bool journal;
    int status;
    std::string report;
    std::string message;  // the start of standard error; "@" stands for the run's folder
    std::string messageEnd = "";  // and its end
    std::string bankLink = "";    // where vopros2.txt leads, when it is a link
};

TEST_F(DriverTest, AFailedFileStopsTheRunAndReleasesTheClock) {
    const std::string oldJournal = "old line\r\n";
    // The exit status equals the error number in the report, and the address tells which step
    // failed. With both files missing, the address and the message are those of the bank, which
    // shows that it is opened before the journal.
    const std::vector<FailureCase> cases = {
        {"NoBankNoJournal", false, "", false, 2, "Runtime error 002 at 0001:0010!\n",
         "vopros2.txt: файла вопросов нет в папке @ — "},
        {"NoBank", false, "", true, 2, "Runtime error 002 at 0001:0010!\n", "vopros2.txt: файла вопросов нет в папке @ — "},
        {"NoJournal", true, Bank(10), false, 2, "Runtime error 002 at 0002:0010!\n",
         "ball.txt: журнала нет в папке @ — создайте пустой файл ball.txt\n"},
        {"BankEndsInsideAQuestion", true, Bank(3) + "unfinished\r\n", true, 120, "Runtime error 120 at 0001:0030!\n",
         "vopros2.txt: вопрос 4, строка 7: "},
        // An open refused with an answer no error number stands for: the line names it.
        {"BankNameTooLong", false, "", true, 162, "Runtime error 162 at 0001:0010!\n",
         "vopros2.txt: непредвиденная ошибка системы при работе с файлом в папке @ — ",
         " (ответ системы: слишком длинное имя файла или пути)\n", std::string(300, 'x')},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ResetEverything();
        tui::UseBackend(backend);
        const test_support::TempFolder run;
        if (c.bank) WriteFile("vopros2.txt", c.bankBytes);
        if (!c.bankLink.empty()) {
            // The link itself can be made, but following it fails: its target is a name of 300
            // characters, above the 255 a file name may have on Linux.
            ASSERT_EQ(::symlink(c.bankLink.c_str(), "vopros2.txt"), 0);
        }
        if (c.journal) WriteFile("ball.txt", oldJournal);
        const auto end = Run(RightForFirst(2, 10));
        EXPECT_EQ(end.status, c.status);
        EXPECT_EQ(end.report, c.report);
        std::string message = c.message;
        // The folder's name is known only at run time, so it replaces the "@" here.
        if (const auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, run.Path());
        EXPECT_TRUE(end.message.starts_with(message)) << end.message;
        // An empty messageEnd matches any text, so rows without one check only the beginning.
        EXPECT_TRUE(end.message.ends_with(c.messageEnd)) << end.message;
        // This holds even for a bank broken at question 4 and for a missing journal: both are
        // found before the student sees question 1.
        EXPECT_TRUE(stand_in::Record.asked.empty()) << "no question is asked";
        if (c.journal) {
            EXPECT_EQ(ReadFile("ball.txt"), oldJournal) << "the journal is left as it was";
        } else {
            EXPECT_FALSE(test_support::Exists("ball.txt"));
        }
        ExpectMachineTickAttached();
    }
}

// Every file step of the run is tested the same way: its outcome carries
// the error number, the system's answer and the file's name to one check,
// which stops the run at the step's place with the whole line for them.
struct StepFailure {
    // One file step made to fail, with arrange or duringTest as the means. The expected report and
    // line are built from number, place, file and systemError by the same functions the program
    // uses.
    const char* name;
    std::function<void()> arrange;     // in the run's folder, before the run (vopros2.txt is there)
    std::function<void()> duringTest;  // while the first question is asked
    std::uint16_t number;
    exam::ErrorPlace place;
    int systemError;                   // the answer the line names, 0 for none
    const char* file;
    const char* otherLine = nullptr;   // where the line is not the number's (a lock held)
};

TEST_F(DriverTest, EveryFileStepStopsThroughOneCheckWithTheSystemsAnswer) {
    // The lambdas in the table hold this string by reference, so it must outlive them.
    const std::string longName(300, 'x');
    const std::vector<StepFailure> cases = {
        {"BankOpenNameTooLong",
         [&] {
             ::unlink("vopros2.txt");
             // The old file has to go first, since symlink fails when the name is already taken.
             ASSERT_EQ(::symlink(longName.c_str(), "vopros2.txt"), 0);
         },
         [] {}, exam::HardwareFailure, exam::places::BankOpen, ENAMETOOLONG, "vopros2.txt"},
        {"BankOpenFromADosDisk",
         [] {
             ::unlink("vopros2.txt");
             // With the lower-case name gone, the upper-case one is taken, and the message names
             // it so. It is a folder, which cannot be opened as a question file, so the step fails
             // with AccessDenied. No journal is needed, as the run stops before it.
             ASSERT_EQ(::mkdir("VOPROS2.TXT", 0755), 0);
         },
         [] {}, exam::AccessDenied, exam::places::BankOpen, 0, "VOPROS2.TXT"},
        {"JournalOpenNameTooLong", [&] { ASSERT_EQ(::symlink(longName.c_str(), "ball.txt"), 0); }, [] {},
         exam::HardwareFailure, exam::places::JournalOpen, ENAMETOOLONG, "ball.txt"},
        {"JournalOpenFromADosDisk", [] { ASSERT_EQ(::mkdir("BALL.TXT", 0755), 0); }, [] {}, exam::AccessDenied,
         exam::places::JournalOpen, 0, "BALL.TXT"},
        {"TailJournalDeleted", [] { WriteFile("ball.txt", ""); }, [] { ::unlink("ball.txt"); }, exam::FileNotFound,
         exam::places::JournalTail, 0, "ball.txt"},
        // Without a pending folder (a file stands under its name) the line
        // goes straight in: a full disk refuses it at the tail.
        {"TailDiskFull",
         [] {
             WriteFile("ball.d", "");
             // On Linux /dev/full can be opened, but every write to it fails for lack of space.
             // The opening step therefore passes and the failure falls on the tail step.
             ASSERT_EQ(::symlink("/dev/full", "ball.txt"), 0);
         },
         [] {}, exam::DiskFull, exam::places::JournalTail, 0, "ball.txt"},
        {"TailLockHeldElsewhere",
         [] {
             WriteFile("ball.d", "");
             WriteFile("ball.txt", "");
         },
         [] {}, exam::HardwareFailure, exam::places::JournalTail, 0, "ball.txt", "занят другой программой"},
    };
    for (const StepFailure& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ResetEverything();
        tui::UseBackend(backend);
        const test_support::TempFolder run;
        WriteFile("vopros2.txt", Bank(10));
        c.arrange();
        std::optional<test_support::LockHolder> holder;
        // The lock is taken after arrange, which creates the file, and before the run. It is
        // released when the holder goes out of scope at the end of the case.
        if (c.otherLine != nullptr) holder.emplace("ball.txt");
        stand_in::Script script = RightForFirst(2, 10);
        script.whileAsked = [&c](std::int16_t slot, int) {
            // At the first question the files have already passed their opening checks, so a
            // change made now can only be noticed when the result is written.
            if (slot == 1) c.duringTest();
        };
        const auto end = Run(script);
        EXPECT_EQ(end.status, c.number);
        EXPECT_EQ(end.report, exam::FormatRunError(c.number, c.place));
        const std::string line =
            exam::FileErrorLine(c.number, c.place, c.file, run.Path(), false, c.systemError) + "\n";
        if (c.otherLine != nullptr) {
            EXPECT_TRUE(end.message.starts_with(std::string(c.file) + ": журнал в папке " + run.Path())) << end.message;
            EXPECT_NE(end.message.find(c.otherLine), std::string::npos) << end.message;
        } else {
            // Only the end is compared, which leaves room for other lines printed before this one.
            EXPECT_TRUE(end.message.ends_with(line)) << end.message << "\nwanted at its end: " << line;
        }
        if (c.systemError != 0) {
            EXPECT_NE(end.message.find(exam::SystemErrorText(c.systemError)), std::string::npos) << end.message;
        }
        ExpectMachineTickAttached();
    }
}

TEST_F(DriverTest, TheRefusedBankIsNamedOnStandardError) {
    WriteFile("vopros2.txt", Bank(3) + "unfinished\r\n");
    WriteFile("ball.txt", "");
    const auto end = Run(RightForFirst(2, 10));
    EXPECT_EQ(end.status, 120);
    EXPECT_EQ(end.message, "vopros2.txt: вопрос 4, строка 7: файл заканчивается посреди вопроса\n");
}

TEST_F(DriverTest, ABreakDuringAQuestionReleasesTheClock) {
    WriteFile("vopros2.txt", Bank(10));
    WriteFile("ball.txt", "");
    stand_in::Script script = RightForFirst(2, 10);
    script.whileAsked = [](std::int16_t slot, int) {
        // The break arrives from inside a question, while the clock is attached, so the way out
        // must detach it without the normal end of the exam.
        if (slot == 2) tui::Break();
    };
    const auto end = Run(script);
    EXPECT_EQ(end.status, 255);
    // The result is written only after the last question, so an interrupted exam leaves no line.
    EXPECT_EQ(ReadFile("ball.txt"), "");
    ExpectMachineTickAttached();
}

// The answers record: written after the journal's line when otvety.txt is in
// the folder, and nothing else changes.

const std::string RecordName = "otvety.txt";

std::string Checksum(std::string_view bytes) {
    exam::Crc32 crc;
    crc.Add(bytes);
    // Eight digits, with leading zeros kept, and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", crc.Value());
    return text;
}

// The record's line for the run just made, without its first 19 characters
// (the date and time it ended): the asked questions' blocks come from their
// first lines ("Вопрос k" is block k), the answers from the script.
std::string ExpectedRecordRest(int section, const stand_in::Script& script, std::string_view bank, bool timeUp) {
    // Borrows the student and section columns of the journal line. The 0 and the 2 are fillers:
    // everything from the count of right answers on is cut off in the next step.
    std::string line = "  " + JournalLine(section, 0, 2);
    line = line.substr(0, line.find(std::string(tui::Cp866("  правильно ").view())));
    line += std::string(tui::Cp866("  ответы:").view());
    for (std::int16_t slot = 1; slot <= exam::QuestionCount; ++slot) {
        const std::size_t place = static_cast<std::size_t>(slot) - 1;
        std::string block;
        // Looks up Order backwards: the block asked in this slot is the i whose Order[i] equals
        // it. If Order[3] is 7, the entry for slot 7 begins with "3:".
        for (std::size_t i = 1; i <= static_cast<std::size_t>(exam::QuestionCount); ++i)
            if (exam::Order[i] == slot) block = std::to_string(i);
        line += " " + block + ":";
        // A question that was not reached gets a bare "-", unlike a wrong answer such as "4-".
        // Confirmations are counted per asking, refused ones included, so their number alone can
        // exceed the slots reached; the search in the asked slots settles it.
        if (place >= stand_in::Record.confirmed.size() || std::count(stand_in::Record.asked.begin(),
                                                                       stand_in::Record.asked.end(), slot) == 0) {
            line += "-";
            continue;
        }
        // The answer that counts is the one after the last refusal: with two refusals it is
        // attempt 3.
        const std::int16_t answer = script.answer(slot, 1 + script.refusals(slot));
        line += std::to_string(answer) + (answer == stand_in::RightAnswer(slot) ? "+" : "-");
    }
    line += std::string(tui::Cp866("  время вышло: ").view()) + (timeUp ? std::string(tui::Cp866("да").view()) : std::string(tui::Cp866("нет").view()));
    // The time used is read from the stopped clock, so this line checks how it is written, not how
    // long the exam took; the test with the expired time compares a fixed 15:00 for that.
    const unsigned minutes = exam::ExamClock.Minutes;
    const unsigned seconds = exam::ExamClock.Seconds;
    char used[16];
    std::snprintf(used, sizeof used, "%u:%02u", minutes, seconds);
    line += std::string(tui::Cp866("  затрачено: ").view()) + used;
    line += std::string(tui::Cp866("  контрольная сумма: ").view()) + Checksum(bank) + "\r\n";
    return line;
}

// Checks only the form "DD.MM.20YY HH:MM:SS", which is the 19 characters the callers cut off.
// Impossible dates such as 39.19 pass too, and a second of 60 is allowed for leap seconds.
bool StampedLike(const std::string& line) {
    return std::regex_search(line, std::regex("^[0-3][0-9]\\.[01][0-9]\\.20[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
}

TEST_F(DriverTest, TheRecordGetsTheAnswersOfTheTestAfterTheJournalLine) {
    // Twelve questions in the file: the two a test of ten never reads are no
    // part of the checksum.
    const std::string bank = Bank(12);
    // The first ten blocks of Bank(12) are the same bytes as Bank(10), so this is exactly the part
    // that the checksum must cover.
    const std::string read = Bank(10);
    WriteFile("vopros2.txt", bank);
    WriteFile("ball.txt", "");
    WriteFile(RecordName, "");
    stand_in::Script script = RightForFirst(2, 6);
    script.refusals = [](std::int16_t slot) { return slot == 4 ? 2 : 0; };
    const auto end = Run(script);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.message, "");
    EXPECT_EQ(ReadFile("ball.txt"), JournalLine(2, 6, 3));
    const std::string record = ReadFile(RecordName);
    // substr(19) throws on a shorter string, so a missing line has to stop the test here.
    ASSERT_GE(record.size(), 19u);
    EXPECT_TRUE(StampedLike(record)) << record;
    EXPECT_EQ(record.substr(19), ExpectedRecordRest(2, script, read, false));
    EXPECT_EQ(stand_in::Record.filesOpenAtResult, 0);
}

TEST_F(DriverTest, QuestionsNotReachedAreMarkedSoInTheRecord) {
    // A new backend starts at tick 0, which makes the jump to tick 16320 below land exactly on the
    // limit.
    scripted::ScriptedBackend timed;
    tui::UseBackend(timed);
    WriteFile("vopros4.txt", Bank(10));
    WriteFile("ball.txt", "");
    WriteFile(RecordName, "");
    stand_in::Script script = RightForFirst(4, 10);
    script.whileAsked = [&timed](std::int16_t slot, int attempt) {
        if (slot == 3 && attempt == 1) timed.Advance(scripted::TickTime(16'320) - timed.Now());
    };
    const auto end = Run(script);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(stand_in::Record.asked.size(), 3u);
    EXPECT_EQ(ReadFile("ball.txt"), JournalLine(4, 3, 2));
    const std::string record = ReadFile(RecordName);
    ASSERT_GE(record.size(), 19u);
    EXPECT_EQ(record.substr(19), ExpectedRecordRest(4, script, Bank(10), true));
    EXPECT_NE(record.find(std::string(tui::Cp866("затрачено: 15:00").view())), std::string::npos) << record;
    // The local backend is destroyed at the end of this body, before the fixture is torn down, so
    // the fixture's own must be in use again by then.
    tui::UseBackend(backend);
}

// Whatever becomes of the record, the run is as without it, and the
// journal too once the record can take the line: a record deleted during
// the test costs one line on standard error; one that stands but cannot be
// written keeps the result pending, both lines, until it is mended.
enum class RecordState { Absent, Present, Folder, Fifo, LinkToJournal, DeletedDuringTest, MadeDuringTest, Locked };

// One condition of otvety.txt and what becomes of it. A pending row also goes through the repair
// and the merge before its final files are compared.
struct RecordCase {
    const char* name;
    RecordState state;
    std::string message;  // standard error, "" none
    bool recordAfter;     // a regular otvety.txt with the line afterwards
    bool pending = false;  // both lines wait in ball.d until the record is mended
};

TEST_F(DriverTest, TheRecordNeverChangesTheRunOrTheJournal) {
    const std::string notKept = RecordName + ": ответы этого теста не сохранены (результат в журнал записан) — ";
    const std::vector<RecordCase> cases = {
        {"Absent", RecordState::Absent, "", false},
        {"Present", RecordState::Present, "", true},
        {"Folder", RecordState::Folder, "", true, true},
        {"Fifo", RecordState::Fifo, "", true, true},
        // Answer lines in the journal would be lines no reader of it takes.
        {"LinkToJournal", RecordState::LinkToJournal, "", true, true},
        {"DeletedDuringTest", RecordState::DeletedDuringTest,
         notKept + "файла нет: его удалили во время теста (ошибка 2)\n", false},
        {"MadeDuringTest", RecordState::MadeDuringTest, "", true},
        // Another program holds the record's own lock: the journal's lock
        // alone orders the writers of both files, so the line goes in.
        {"Locked", RecordState::Locked, "", true},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ResetEverything();
        tui::UseBackend(backend);
        const test_support::TempFolder run;
        WriteFile("vopros3.txt", Bank(10));
        WriteFile("ball.txt", "old\r\n");
        if (c.state == RecordState::Present || c.state == RecordState::DeletedDuringTest) WriteFile(RecordName, "");
        if (c.state == RecordState::Folder) ::mkdir(RecordName.c_str(), 0755);
        // No process reads from this pipe, so an ordinary blocking open for writing would hang the
        // run.
        if (c.state == RecordState::Fifo) ::mkfifo(RecordName.c_str(), 0644);
        if (c.state == RecordState::LinkToJournal) ::symlink("ball.txt", RecordName.c_str());
        std::optional<test_support::LockHolder> holder;
        if (c.state == RecordState::Locked) {
            WriteFile(RecordName, "");
            // Without a lock really held, this case would pass for the wrong reason.
            ASSERT_TRUE(holder.emplace(RecordName).Locked());
        }
        stand_in::Script script = RightForFirst(3, 7);
        script.whileAsked = [&c](std::int16_t slot, int attempt) {
            // Acts once, at the second question: after the start of the exam and well before the
            // result is written. That a record made now still gets its line shows that its
            // presence is not settled at the start.
            if (slot != 2 || attempt != 1) return;
            if (c.state == RecordState::DeletedDuringTest) ::unlink(RecordName.c_str());
            if (c.state == RecordState::MadeDuringTest) WriteFile(RecordName, "");
        };
        const auto end = Run(script);
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.report, "");
        EXPECT_EQ(end.message, c.message);
        EXPECT_TRUE(stand_in::Record.resultShown);
        if (c.pending) {
            EXPECT_EQ(ReadFile("ball.txt"), "old\r\n") << "the journal's line went in without its answers";
            EXPECT_EQ(test_support::PendingResults("."), 1);
            // The teacher mends the record: the next merge takes both lines.
            std::filesystem::remove_all(RecordName);
            WriteFile(RecordName, "");
            EXPECT_EQ(test_support::MergeAsTheTeacher(".").merged, 1U);
        }
        // Checked for the pending rows as well, now after the merge: the journal must end up the
        // same whichever way the line got there. Seven of ten gives a 3.
        EXPECT_EQ(ReadFile("ball.txt"), "old\r\n" + JournalLine(3, 7, 3));
        if (c.recordAfter) {
            const std::string record = ReadFile(RecordName);
            ASSERT_GE(record.size(), 19u);
            // The record was empty before the run, so everything after the time stamp must be this
            // one line, with nothing following it.
            EXPECT_EQ(record.substr(19), ExpectedRecordRest(3, script, Bank(10), false));
        } else if (c.state == RecordState::Absent || c.state == RecordState::DeletedDuringTest) {
            EXPECT_FALSE(test_support::Exists(RecordName)) << "the record is never created";
        }
    }
}

}  // namespace
