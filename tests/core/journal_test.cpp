// The results journal: field layout, the end-of-file mark, failures, and
// whole lines under short writes and concurrent tests.
#include "core/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <csignal>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "core/error_places.h"
#include "core/exam_state.h"
#include "core/file_failure_line.h"
#include "core/lesson_append.h"
#include "core/pending.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/teacher_merge.h"
#include "tests/support/program_state.h"
#include "tests/support/lock_holder.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/wall_clock_backend.h"
#include "tui/backend.h"
#include "base/cp866.h"

namespace {

using test_support::Bytes;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr std::string_view CRLF = "\r\n";

template <std::size_t N>
std::string Text866(const tui::Cp866Text<N>& text) {
    return std::string(text.view());
}

exam::CandidateRecord Student(std::string_view surname, std::string_view className) {
    exam::CandidateRecord candidate;
    candidate.surname.Assign(surname);
    candidate.className.Assign(className);
    return candidate;
}

// Start, head, tail, close: what one completed test does to the journal.
// No error, or the first met.
exam::FileOutcome WriteResultOutcome(const exam::CandidateRecord& candidate, std::int16_t section,
                                     std::int16_t correct, std::int16_t grade) {
    if (const exam::FileOutcome prepared = exam::OpenJournal(); prepared.Failed()) return prepared;
    exam::WriteJournalHead(candidate, section);
    if (const exam::FileOutcome tail = exam::WriteJournalTail(correct, grade); tail.Failed()) return tail;
    return exam::CloseJournal();
}

// The same, 0 or the error number.
std::uint16_t WriteResult(const exam::CandidateRecord& candidate, std::int16_t section, std::int16_t correct,
                          std::int16_t grade) {
    return WriteResultOutcome(candidate, section, correct, grade).error;
}

// Runs `body` in a child process and gives its exit status (-1 when killed).
int InChild(const std::function<int()>& body) {
    return test_support::WaitForChild(test_support::StartChild(body)).status;
}

// Root may write anything, so the "may not be written" cases run as nobody.
void BecomeOrdinaryUser() {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(98);
}

using test_support::WallClockBackend;

// The committed results waiting in the lesson's pending folder (ball.d).
std::string PendingResults() {
    std::string names;
    if (!test_support::Exists("ball.d")) return names;
    for (const auto& entry : std::filesystem::directory_iterator("ball.d"))
        if (entry.path().extension() == ".txt") names += entry.path().filename().string() + " ";
    return names;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::ResetEverything(); }
    void TearDown() override { test_support::ResetEverything(); }
    test_support::TempFolder folder_;
};

struct LayoutCase {
    std::string surname;
    std::string className;
    std::int16_t section;
    std::int16_t correct;
    std::int16_t grade;
    std::string line;  // without its line end
};

TEST_F(JournalTest, FieldsStandInTheirColumns) {
    const std::vector<LayoutCase> cases = {
        {"", "", 1, 0, 2, Text866(tui::Cp866("                              тема: 1  правильно   0 ,,балл: 2"))},
        {Text866(tui::Cp866("Иванов")), Text866(tui::Cp866("10а")), 3, 8, 4,
         Text866(tui::Cp866("              Иванов     10а  тема: 3  правильно   8 ,,балл: 4"))},
        {Text866(tui::Cp866("Абвгдеёжзийклмнопрст")), Text866(tui::Cp866("11бвг")), 7, 17, 5,
         Text866(tui::Cp866("Абвгдеёжзийклмнопрст   11бвг  тема: 7  правильно  17 ,,балл: 5"))},
        {Text866(tui::Cp866("Римский-Корсаков-Голенище")), Text866(tui::Cp866("10-й кл")), 6, 10, 3,
         Text866(tui::Cp866("Римский-Корсаков-Голенище   10-й кл  тема: 6  правильно  10 ,,балл: 3"))},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile("ball.txt", "");
        ASSERT_EQ(WriteResult(Student(c.surname, c.className), c.section, c.correct, c.grade), 0);
        EXPECT_EQ(ReadFile("ball.txt"), c.line + "\r\n");
    }
}

TEST_F(JournalTest, NewLinesFollowTheOldOnes) {
    const std::string old = Bytes(tui::Cp866("старая строка"), CRLF);
    WriteFile("ball.txt", old);
    ASSERT_EQ(WriteResult(Student("A", "1"), 2, 5, 3), 0);
    ASSERT_EQ(WriteResult(Student("B", "2"), 4, 9, 5), 0);
    const std::string all = ReadFile("ball.txt");
    ASSERT_EQ(all.size(), old.size() + 2 * 64);
    EXPECT_EQ(all.substr(0, old.size()), old);
    EXPECT_EQ(all.substr(old.size() + 19, 1), "A");
    EXPECT_EQ(all.substr(old.size() + 64 + 19, 1), "B");
}

struct MarkCase {
    const char* name;
    std::string before;   // the journal before the test
    std::string kept;     // what stays of it
    std::string lineEnd;  // what the program puts in front of its line
};

// End-of-file marks at the very end of the journal (within its last 128
// bytes) are cut, so that the new line follows the last line directly;
// no other byte is ever removed: marks between lines, or further from the
// end, stay (the readers of the journal skip marks at a line's start and
// end, and the teacher's archive drops them). The new line goes at the very
// end, after a line end only where the journal ends inside a line.
TEST_F(JournalTest, TrailingEndOfFileMarksAreCutAndTheLineStartsALineOfItsOwn) {
    const std::string lines = Bytes("first", CRLF, "second", CRLF);
    const std::string old(200, 'x');
    const std::vector<MarkCase> cases = {
        {"MarkAfterTheLastLine", lines + "\x1A", lines, ""},
        {"MarksAfterTheLastLine", lines + "\x1A\x1A\x1A\x1A\x1A", lines, ""},
        {"MarkAndRubbish", lines + "\x1A" + "rubbish\x1A", lines + "\x1A" + "rubbish", "\r\n"},
        {"FirstByteOfTheWindow", old.substr(0, 72) + "\x1A" + old.substr(0, 127), old.substr(0, 72) + "\x1A" + old.substr(0, 127), "\r\n"},
        {"JustBeforeTheWindow", old.substr(0, 72) + "\x1A" + old.substr(0, 128), old.substr(0, 72) + "\x1A" + old.substr(0, 128), "\r\n"},
        {"FarBeforeTheEnd", "\x1A" + old, "\x1A" + old, "\r\n"},
        // Marks alone in the last bytes, a line before them that cannot be seen.
        {"OnlyMarksInTheWindow", old + std::string(128, '\x1A'), old, "\r\n"},
        {"MoreMarksThanTheWindow", lines + std::string(200, '\x1A'), lines + std::string(72, '\x1A'), ""},
        {"ShortFileMarkFirst", "\x1A", "", ""},
        {"EmptyJournal", "", "", ""},
        {"MarkBeforeAWholeLine", Bytes("first", CRLF, "\x1A", "other", CRLF), Bytes("first", CRLF, "\x1A", "other", CRLF), ""},
        {"MarksBetweenAndAfterWholeLines", Bytes("first", CRLF, "\x1A", "A", CRLF, "\x1A\x1A", "B", CRLF, "\x1A"),
         Bytes("first", CRLF, "\x1A", "A", CRLF, "\x1A\x1A", "B", CRLF), ""},
        {"MarkInsideALine", Bytes("fir\x1Ast", CRLF), Bytes("fir\x1Ast", CRLF), ""},
        {"WholeLinesThenAMarkedRest", Bytes("first", CRLF, "\x1A", "other", CRLF, "half\x1Arubbish"),
         Bytes("first", CRLF, "\x1A", "other", CRLF, "half\x1Arubbish"), "\r\n"},
        {"UnixLineEnds", "first\n\x1Aother\n\x1A", "first\n\x1Aother\n", ""},
        // A teacher's last line typed without its line end is kept apart.
        {"UnendedLastLine", lines + "teacher", lines + "teacher", "\r\n"},
        {"UnendedLastLineThenAMark", lines + "teacher\x1A", lines + "teacher", "\r\n"},
        {"LastLineEndedByCarriageReturn", lines + "teacher\r", lines + "teacher\r", "\n"},
        {"NoMarkAtAll", lines, lines, ""},
    };
    const std::string line = Text866(tui::Cp866("              Петров      9б  тема: 5  правильно   7 ,,балл: 3\r\n"));
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ball.txt", c.before);
        ASSERT_EQ(WriteResult(Student(Text866(tui::Cp866("Петров")), Text866(tui::Cp866("9б"))), 5, 7, 3), 0);
        EXPECT_EQ(ReadFile("ball.txt"), c.kept + c.lineEnd + line);
        EXPECT_EQ(PendingResults(), "") << "the result was merged";
    }
}

TEST_F(JournalTest, OpenReportsAJournalThatCannotBeUsed) {
    EXPECT_EQ(exam::OpenJournal().error, 2) << "no ball.txt";
    EXPECT_FALSE(test_support::Exists("ball.txt")) << "the journal is never created";

    ASSERT_EQ(::mkdir("ball.txt", 0755), 0);
    EXPECT_EQ(exam::OpenJournal().error, 5) << "a directory named ball.txt";
    ASSERT_EQ(::rmdir("ball.txt"), 0);

    // A FIFO is no journal, with or without a reader: the line would go
    // nowhere. (A link to /dev/null is one: see below.)
    ASSERT_EQ(::mkfifo("ball.txt", 0644), 0);
    EXPECT_EQ(exam::OpenJournal().error, 5) << "a FIFO named ball.txt";
    const int reader = ::open("ball.txt", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(exam::OpenJournal().error, 5) << "a FIFO someone reads";
    ::close(reader);
    ASSERT_EQ(::unlink("ball.txt"), 0);

    WriteFile("ball.txt", "old\r\n");
    ASSERT_EQ(::chmod("ball.txt", 0444), 0);
    EXPECT_EQ(InChild([] {
                  BecomeOrdinaryUser();
                  return static_cast<int>(exam::OpenJournal().error);
              }),
              5)
        << "a journal that may not be written";
    EXPECT_EQ(ReadFile("ball.txt"), "old\r\n");
}

TEST_F(JournalTest, AStopBetweenHeadAndTailLeavesTheJournalAsItWas) {
    // Also a journal with an end-of-file mark: the start does not cut it.
    for (const std::string before : {"old\r\n", "old\r\n\x1A", "old"}) {
        SCOPED_TRACE(before);
        WriteFile("ball.txt", before);
        ASSERT_EQ(exam::OpenJournal().error, 0);
        exam::WriteJournalHead(Student("Sidorov", "8"), 1);
        exam::ResetJournal();  // the program ended here
        EXPECT_EQ(ReadFile("ball.txt"), before);
    }
}

// Mode 0622: students append their lines but cannot read the others'. The
// journal is opened for appending alone; its marks, which cannot be seen,
// stay where they are.
TEST_F(JournalTest, AJournalStudentsMayWriteButNotReadTakesTheLine) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the test as another user than the journal's owner";
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    const std::string before = Bytes("old", CRLF, "\x1A");
    WriteFile("ball.txt", before);
    ASSERT_EQ(::chmod("ball.txt", 0622), 0);
    EXPECT_EQ(InChild([] {
                  BecomeOrdinaryUser();
                  if (::open("ball.txt", O_RDONLY) >= 0) return 97;  // the mode must keep the student out
                  return static_cast<int>(WriteResult(Student("Sidorov", "8"), 1, 5, 3));
              }),
              0);
    const std::string all = ReadFile("ball.txt");
    ASSERT_EQ(all.size(), before.size() + 64) << all;
    EXPECT_EQ(all.substr(0, before.size()), before);
    EXPECT_EQ(all.substr(before.size() + 13, 7), "Sidorov");
}

// The same journal in a lesson folder students may write: the line still
// goes straight into it, not into a result file of the student's own in
// ball.d, which the journal's owner could not read and no student's program
// could ever merge.
TEST_F(JournalTest, AJournalStudentsMayNotReadKeepsItsLinesOutOfThePendingFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the test as another user than the journal's owner";
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
    WriteFile("ball.txt", "");
    ASSERT_EQ(::chmod("ball.txt", 0622), 0);
    EXPECT_EQ(InChild([] {
                  BecomeOrdinaryUser();
                  return static_cast<int>(WriteResult(Student("Sidorov", "8"), 1, 5, 3));
              }),
              0);
    EXPECT_EQ(ReadFile("ball.txt").size(), 64u);
    EXPECT_EQ(PendingResults(), "");
}

// What happens to the journal between the start and the end of a test, done
// to it as a teacher's editor or file manager would.
struct NameCase {
    const char* name;
    void (*change)();        // done during the test
    std::uint16_t tail;      // the tail's outcome
    std::string underName;   // ball.txt afterwards ("-" when it is gone)
    bool firstFileKept = true;  // the file the test began with still holds what it held
};

TEST_F(JournalTest, TheLineGoesToTheJournalThatStandsUnderTheNameAtTheEnd) {
    const std::string line = "             Sidorov       8  " + Text866(tui::Cp866("тема: 1  правильно   5 ,,балл: 3")) +
                             std::string(CRLF);
    const std::vector<NameCase> cases = {
        {"SavedOverByAnEditor",
         [] {
             WriteFile("ball.new", "edited\r\n");
             ::rename("ball.new", "ball.txt");
         },
         0, "edited\r\n" + line},
        {"Deleted", [] { ::unlink("ball.txt"); }, 2, "-"},
        {"DeletedAndMadeAgain",
         [] {
             ::unlink("ball.txt");
             WriteFile("ball.txt", "");
         },
         0, line},
        {"TruncatedInPlace", [] { ::truncate("ball.txt", 0); }, 0, line, false},
        {"ReplacedByAFifo",
         [] {
             ::unlink("ball.txt");
             ::mkfifo("ball.txt", 0644);
         },
         5, "|"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink("ball.old");
        WriteFile("ball.txt", "old\r\n");
        ASSERT_EQ(::link("ball.txt", "ball.old"), 0);  // the first file, whatever becomes of its name
        ASSERT_EQ(exam::OpenJournal().error, 0);
        exam::WriteJournalHead(Student("Sidorov", "8"), 1);
        c.change();
        const std::uint16_t tail = exam::WriteJournalTail(5, 3).error;
        EXPECT_EQ(tail, c.tail);
        if (tail == 0) {
            EXPECT_EQ(exam::CloseJournal().error, 0);
        }
        struct stat named {};
        const bool fifo = ::lstat("ball.txt", &named) == 0 && S_ISFIFO(named.st_mode);
        EXPECT_EQ(fifo ? "|" : test_support::Exists("ball.txt") ? ReadFile("ball.txt") : "-", c.underName);
        ::unlink("ball.txt");
        if (c.firstFileKept) {
            EXPECT_EQ(ReadFile("ball.old"), "old\r\n");
        }
        exam::ResetJournal();
    }
}

// An editor that saves over the journal without the lock, or a delete,
// after the line went into the test's own file and before it is committed
// and merged: the line ends up in the journal under the name once; a
// journal deleted then leaves it committed, waiting in the pending folder.
struct AroundTheWriteCase {
    const char* name;
    void (*change)();
    std::uint16_t close;
    std::string underName;  // "@" the new line; "-" gone
};

TEST_F(JournalTest, AJournalReplacedAroundTheWriteStillGetsTheLineOnce) {
    const std::string line = "             Sidorov       8  " + Text866(tui::Cp866("тема: 1  правильно   5 ,,балл: 3")) +
                             std::string(CRLF);
    const std::vector<AroundTheWriteCase> cases = {
        {"SavedOverFromAnOlderCopy",
         [] {
             WriteFile("ball.new", "edited\r\n");
             ::rename("ball.new", "ball.txt");
         },
         0, "edited\r\n@"},
        {"SavedOverWithTheLineCopied",
         [] {
             WriteFile("ball.new", ReadFile("ball.txt"));
             ::rename("ball.new", "ball.txt");
         },
         0, "old\r\n@"},
        {"Deleted", [] { ::unlink("ball.txt"); }, 0, "-"},
    };
    for (const AroundTheWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ball.txt", "old\r\n");
        ASSERT_EQ(exam::OpenJournal().error, 0);
        exam::WriteJournalHead(Student("Sidorov", "8"), 1);
        ASSERT_EQ(exam::WriteJournalTail(5, 3).error, 0);
        c.change();
        EXPECT_EQ(exam::CloseJournal().error, c.close);
        std::string expected;
        for (const char ch : c.underName) expected += ch == '@' ? line : std::string(1, ch);
        EXPECT_EQ(test_support::Exists("ball.txt") ? ReadFile("ball.txt") : "-", expected);
        EXPECT_EQ(PendingResults().empty(), expected != "-");
        std::filesystem::remove_all("ball.d");
        exam::ResetJournal();
    }
}

// Another process holds the journal's lock (a student's program stopped
// while merging, a teacher's script): the result is committed as its own
// file at once, the journal untouched, and nothing waits; the next merge,
// once the lock is free, puts it in, before the results committed after it.
TEST_F(JournalTest, ALockHeldElsewhereDelaysNoResult) {
    WriteFile("ball.txt", "old\r\n\x1A");
    scripted::ScriptedBackend backend;
    tui::UseBackend(backend);
    {
        const test_support::LockHolder holder("ball.txt");
        ASSERT_TRUE(holder.Locked());
        EXPECT_EQ(WriteResult(Student("Sidorov", "8"), 1, 5, 3), 0);
        EXPECT_EQ(backend.Now(), std::chrono::seconds(0)) << "the program waited";
        EXPECT_EQ(ReadFile("ball.txt"), "old\r\n\x1A") << "no line without the lock";
        EXPECT_EQ(PendingResults().size(), exam::MakePendingId().Size() + 5) << PendingResults();
        exam::ResetJournal();
    }
    EXPECT_EQ(WriteResult(Student("Petrov", "9"), 2, 6, 4), 0);
    const std::string all = ReadFile("ball.txt");
    ASSERT_EQ(all.size(), 5 + 2 * 64U) << all;
    EXPECT_EQ(all.substr(0, 5), "old\r\n") << "the trailing mark is cut, nothing else";
    EXPECT_EQ(all.substr(5 + 13, 7), "Sidorov");
    EXPECT_EQ(all.substr(5 + 64 + 14, 6), "Petrov");
    EXPECT_EQ(PendingResults(), "");
}

// A plain folder where no pending folder can be made (here a file stands
// under its name) keeps the old way: the line goes straight into the
// journal under the shared lock. Another process holds the lock past the
// wait: the program stops with the report at the tail's place and a line
// naming the journal, writes nothing, and the wait passes in short steps in
// which the break key still works.
struct HeldLockCase {
    const char* name;
    bool breakKey;
    int status;
    std::string report;
};

TEST_F(JournalTest, WithoutAPendingFolderALockHeldElsewhereNeverBlocksTheProgram) {
    WriteFile("ball.d", "");
    const std::vector<HeldLockCase> cases = {
        {"HeldPastTheWait", false, 162, "Runtime error 162 at 0002:0030!\n"},
        {"BreakKeyDuringTheWait", true, 255, ""},
    };
    for (const HeldLockCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ball.txt", "old\r\n\x1A");
        const test_support::LockHolder holder("ball.txt");
        ASSERT_TRUE(holder.Locked());
        scripted::ScriptedBackend backend;
        tui::UseBackend(backend);
        if (c.breakKey) backend.Pause(std::chrono::seconds(3)).BreakKey();
        ASSERT_EQ(exam::OpenJournal().error, 0) << "the start takes no lock";
        exam::WriteJournalHead(Student("Sidorov", "8"), 1);
        try {
            // The tail gives the lock's holder as the cause; the program's
            // stop on it is the driver's (StopOnFileError).
            const exam::FileOutcome tail = exam::WriteJournalTail(5, 3);
            EXPECT_FALSE(c.breakKey) << "the tail returned after the break key";
            EXPECT_EQ(tail.error, 162);
            EXPECT_EQ(tail.cause, exam::FileCause::LockHeld);
            EXPECT_EQ(tail.file.View(), "ball.txt");
            exam::StopOnFileError(tail, exam::places::JournalTail);
        } catch (const scripted::ProgramEnded& ended) {
            EXPECT_EQ(ended.status, c.status);
            EXPECT_EQ(ended.report, c.report);
            if (c.status == 162) {
                EXPECT_NE(ended.message.find("ball.txt: журнал"), std::string::npos) << ended.message;
                EXPECT_NE(ended.message.find("занят другой программой"), std::string::npos) << ended.message;
                EXPECT_GE(backend.Now(), std::chrono::seconds(10));
            }
            if (c.breakKey) {
                EXPECT_LT(backend.Now(), std::chrono::seconds(4)) << "the break key waited for the lock";
            }
        }
        EXPECT_GT(backend.PresentCount(), 0) << "the screen was not shown while waiting";
        EXPECT_EQ(ReadFile("ball.txt"), "old\r\n\x1A") << "no line without the lock";
        exam::ResetJournal();
    }
}

TEST_F(JournalTest, WithoutAPendingFolderALockLetGoDuringTheWaitTakesTheLine) {
    WriteFile("ball.d", "");
    WriteFile("ball.txt", "old\r\n\x1A");
    WallClockBackend backend;
    tui::UseBackend(backend);
    const test_support::LockHolder holder("ball.txt", std::chrono::milliseconds(400));
    ASSERT_TRUE(holder.Locked());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WriteResult(Student("Sidorov", "8"), 1, 5, 3), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "it did not wait";
    const std::string all = ReadFile("ball.txt");
    ASSERT_EQ(all.size(), 6 + 64U) << all;
    EXPECT_EQ(all.substr(0, 6), "old\r\n\x1A") << "the journal's bytes stay as they were";
    EXPECT_EQ(all.substr(6 + 13, 7), "Sidorov");
}

// A journal that another program keeps saving anew under its name while the
// line waits for the lock: each file opened for the line is no longer the
// one under the name once its lock comes. After a few opens by name the
// append gives up with error 162, the cause kept for the error line, and
// no file that stood under the name took the line.
namespace saved_anew {
int held = -1;    // the test's own lock on the file now under the name
int times = 0;

int LockedCopy(const std::string& name) {
    WriteFile(name, "old\r\n");
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}

// The pause between two tries of the lock: a new copy, locked, is saved
// over the journal, and the file waited for is let go.
void SaveAnew(unsigned) {
    const int fresh = LockedCopy("ball.new");
    ::rename("ball.new", "ball.txt");
    ::close(held);
    held = fresh;
    ++times;
}
}  // namespace saved_anew

TEST_F(JournalTest, AJournalSavedAnewOverAndOverGivesUpWithTheCauseKept) {
    saved_anew::held = saved_anew::LockedCopy("ball.txt");
    saved_anew::times = 0;
    ASSERT_GE(saved_anew::held, 0);
    exam::LessonAppend journal({exam::JournalName, exam::LessonFile::Journal, ": без блокировки", false, saved_anew::SaveAnew});
    const std::string line = "Sidorov  8  тема: 1\r\n";
    const exam::FileOutcome appended = journal.Append(line);
    EXPECT_EQ(appended.error, exam::HardwareFailure);
    EXPECT_EQ(appended.cause, exam::FileCause::KeptReplaced);
    EXPECT_EQ(appended.file.View(), "ball.txt");
    EXPECT_EQ(saved_anew::times, 5) << "one open by name for each round";
    journal.Reset();
    ::close(saved_anew::held);
    EXPECT_EQ(ReadFile("ball.txt"), "old\r\n");
}

TEST_F(JournalTest, AJournalThatCannotBeSynchronisedStillTakesTheExam) {
    // An administrator who keeps no results links the journal to /dev/null.
    ASSERT_EQ(::symlink("/dev/null", "ball.txt"), 0);
    EXPECT_EQ(WriteResult(Student("Sidorov", "8"), 1, 5, 3), 0);
}

// A file size limit lets only part of the line into the file.
int WriteUnderSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 97;
    return WriteResult(Student("Kuznetsov", "7"), 2, 6, 3);
}

// A file size limit (the student's own, set before starting the program)
// that would let only part of the line in, or none, or that lies below the
// journal's size: the line is not written and nothing of the journal, the
// classmates' lines after an end-of-file mark included, changes.
TEST_F(JournalTest, AShortWriteLeavesNoPartOfTheLine) {
    const std::string old = Bytes("old line", CRLF);
    const std::string markThenLine = Bytes("first", CRLF, "\x1A", "classmate  правильно   1", CRLF);
    struct LimitCase {
        const char* name;
        std::string before;
        rlim_t limit;
    };
    const std::vector<LimitCase> cases = {
        {"HalfALineFits", old, old.size() + 30},
        {"NothingFits", old, old.size()},
        {"BelowTheSizeOfAJournalWithAMarkBeforeALine", markThenLine, markThenLine.size() - 1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ball.txt", c.before);
        EXPECT_EQ(InChild([&] { return WriteUnderSizeLimit(c.limit); }), 101);
        EXPECT_EQ(ReadFile("ball.txt"), c.before);
    }
}

// A journal the system refuses the line for: the error number comes with
// the system's answer it was made from, for the error line to name (a quota,
// a size limit and an unforeseen answer read differently under one number).
TEST_F(JournalTest, AFailedAppendKeepsTheSystemsAnswerForTheErrorLine) {
    struct FailureCase {
        const char* name;
        std::function<void()> arrange;  // in the test's folder
        std::function<void()> inChild;  // in the child, before the result is written
        std::uint16_t number;
        int systemError;
    };
    const std::vector<FailureCase> cases = {
        // Without a pending folder (a file under its name), a journal that is
        // a full disk refuses the line at the append.
        {"FullDisk",
         [] {
             ASSERT_EQ(::symlink("/dev/full", "ball.txt"), 0);
             WriteFile("ball.d", "");
         },
         [] {}, 101, ENOSPC},
        {"FileSizeLimit", [] { WriteFile("ball.txt", "old\r\n"); },
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit fileSize{10, 10};
             ::setrlimit(RLIMIT_FSIZE, &fileSize);
         },
         101, EFBIG},
        {"NoJournal", [] {}, [] {}, 2, ENOENT},
        {"MayNotBeWritten",
         [] {
             WriteFile("ball.txt", "old\r\n");
             ASSERT_EQ(::chmod("ball.txt", 0444), 0);
         },
         BecomeOrdinaryUser, 5, EACCES},
        {"Written", [] { WriteFile("ball.txt", ""); }, [] {}, 0, 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink("ball.txt");
        std::filesystem::remove_all("ball.d");
        c.arrange();
        const test_support::ChildEnd end = test_support::RunInChild([&](int out) {
            c.inChild();
            const exam::FileOutcome result = WriteResultOutcome(Student("Orlov", "9"), 1, 4, 2);
            const std::string outcome = std::to_string(result.error) + " " + std::to_string(result.systemError) + " " +
                                        std::string(result.file.View());
            return ::write(out, outcome.data(), outcome.size()) == static_cast<ssize_t>(outcome.size()) ? 0 : 1;
        });
        EXPECT_TRUE(end.exited && end.status == 0);
        EXPECT_EQ(end.written,
                  std::to_string(c.number) + " " + std::to_string(c.systemError) + (c.number != 0 ? " ball.txt" : " "));
    }
    ::unlink("ball.txt");
}

TEST_F(JournalTest, ConcurrentExamsKeepEveryLineWhole) {
    constexpr int Writers = 12;
    constexpr int LinesEach = 25;
    WriteFile("ball.txt", "");
    WallClockBackend backend;  // the writers wait for each other's lock in real time
    tui::UseBackend(backend);
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t child = test_support::StartChild([w] {
            const std::string surname = "Writer" + std::to_string(w);
            for (int n = 0; n < LinesEach; ++n)
                if (WriteResult(Student(surname, std::to_string(n)), 1, static_cast<std::int16_t>(n), 2) != 0)
                    return 1;
            return 0;
        });
        ASSERT_GE(child, 0);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        const test_support::ChildEnd end = test_support::WaitForChild(child);
        EXPECT_TRUE(end.exited && end.status == 0);
    }
    // A result whose merge found a classmate's merge holding the lock waits
    // in the pending folder; the next merge (here the teacher's) takes it.
    EXPECT_EQ(test_support::MergeAsTheTeacher(".").error, 0);
    EXPECT_EQ(PendingResults(), "");
    const std::string all = ReadFile("ball.txt");
    std::map<std::string, int> seen;
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = all.find(CRLF, at);
        ASSERT_NE(end, std::string::npos) << "the journal ends inside a line";
        seen[all.substr(at, end - at)] += 1;
        at = end + 2;
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(Writers * LinesEach));
    for (int w = 0; w < Writers; ++w) {
        for (int n = 0; n < LinesEach; ++n) {
            const std::string surname = "Writer" + std::to_string(w);
            const std::string className = std::to_string(n);
            const std::string correct = std::to_string(n);
            const std::string expected = std::string(20 - surname.size(), ' ') + surname + "   " +
                                         std::string(5 - className.size(), ' ') + className +
                                         Text866(tui::Cp866("  тема: 1  правильно ")) +
                                         std::string(3 - correct.size(), ' ') + correct +
                                         Text866(tui::Cp866(" ,,балл: 2"));
            EXPECT_EQ(seen[expected], 1) << expected;
        }
    }
}

}  // namespace
