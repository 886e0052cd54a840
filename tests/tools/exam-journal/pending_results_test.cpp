// exam-journal over a lesson with pending results in ball.d: merged into the
// journal first when its lock is free, read as the consistent view when a
// program holds it (never waited for), each result counted once in every
// form of the report, and damaged pending files named and left out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/pending.h"
#include "core/pending_intent.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_calls.h"
#include "tests/support/folder.h"
#include "tests/support/lock_holder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/common/files.h"
#include "base/cp866.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ReadFile;
using test_support::WriteFile;

test_support::ToolRun Journal(const std::vector<std::string>& args) {
    return test_support::RunTool(EXAM_JOURNAL_PROGRAM, args);
}

constexpr auto Ivanov = tui::Cp866("              Иванов      9А  тема: 2  правильно  10 ,,балл: 5\r\n");
constexpr auto Petrova = tui::Cp866("             Петрова      9Б  тема: 2  правильно   3 ,,балл: 2\r\n");
constexpr auto Sidorov = tui::Cp866("             Сидоров      9А  тема: 2  правильно   8 ,,балл: 4\r\n");

using answers_testing::SectionTwoAnswers;

// The ids of the pending results made here: in the order the tests started.
std::string IdNumber(int n) { return "1767463200.M00000" + std::to_string(n) + "P42R0000000" + std::to_string(n) + ".pc12"; }

class PendingResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile("ball.txt", Bytes(Ivanov));
        ASSERT_EQ(::mkdir("ball.d", 0770), 0);
    }

    // Commits a result as the program does: its own file, made, written,
    // renamed into place.
    static void Commit(int n, const std::string& bytes) {
        const tools::Descriptor folder(::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(folder.Get(), 0);
        const tools::Descriptor temporary(exam::CreatePendingTemporary(folder.Get(), IdNumber(n), 0640));
        ASSERT_GE(temporary.Get(), 0);
        ASSERT_EQ(exam::CommitPending(folder.Get(), temporary.Get(), IdNumber(n), bytes), 0);
    }

    // What is left in the folder but the next intent's file ("merge.new"),
    // which a merge keeps so that an intent never needs new room.
    static std::vector<std::string> Left() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("ball.d"))
            if (entry.path().filename() != exam::MergeIntentNewName) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TempFolder folder_;
};

// The rows of the table in order, as "surname class correct".
void ExpectRows(const std::string& out, const std::vector<std::string>& rows, std::size_t tests) {
    std::size_t at = 0;
    for (const std::string& row : rows) {
        const std::size_t found = out.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << " in order in\n" << out;
        at = found + row.size();
    }
    EXPECT_NE(out.find("Итого: " + std::to_string(tests) + " тест"), std::string::npos) << out;
}

TEST_F(PendingResultsTest, MergedIntoTheJournalFirstWhenItsLockIsFree) {
    Commit(1, Bytes(Petrova));
    Commit(2, Bytes(Sidorov));
    const auto run = Journal({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectRows(run.out, {"Иванов", "Петрова", "Сидоров"}, 3);
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_TRUE(Left().empty()) << Left().front();
}

// A program holding the journal's lock (a student's exam stopped while
// merging) keeps nothing from the report, and the report does not wait for
// it: the holder still holds the lock when the report is done.
TEST_F(PendingResultsTest, ReadWithThePendingOnesWhileAHolderKeepsTheLock) {
    Commit(1, Bytes(Petrova));
    Commit(2, Bytes(Sidorov));
    test_support::LockHolder holder("ball.txt");
    ASSERT_TRUE(holder.Locked());
    for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{{}, {"--summary"}, {"--csv", "-"}}) {
        SCOPED_TRACE(form.empty() ? "table" : form.front());
        const auto run = Journal(form);
        EXPECT_EQ(run.status, 0) << run.err;
        if (form.empty()) ExpectRows(run.out, {"Иванов", "Петрова", "Сидоров"}, 3);
        if (!form.empty() && form.front() == "--summary") {
            EXPECT_NE(run.out.find("Итого: 3 теста."), std::string::npos) << run.out;
        }
        if (!form.empty() && form.front() == "--csv") {
            EXPECT_NE(run.out.find("Сидоров"), std::string::npos) << run.out;
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << "a header and three rows:\n" << run.out;
        }
    }
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov)) << "nothing written without the lock";
    EXPECT_EQ(Left().size(), 2U);
    holder.LetGo();
    const auto merged = Journal({});
    ExpectRows(merged.out, {"Иванов", "Петрова", "Сидоров"}, 3);
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_TRUE(Left().empty());
}

// A holder killed in the middle of its append left part of a line and its
// intent: readers count the journal up to the size before the merge and
// every pending result, so no line counts twice or half; the next holder
// finishes the merge, each line once.
TEST_F(PendingResultsTest, AMergeLeftUnfinishedCountsEachLineOnce) {
    Commit(1, Bytes(Petrova));
    Commit(2, Bytes(Sidorov));
    struct stat journal {};
    ASSERT_EQ(::stat("ball.txt", &journal), 0);
    exam::MergeIntent intent;
    intent.token = "1";
    intent.journal = {true, {journal.st_dev, journal.st_ino}, journal.st_size, 0};
    intent.names = {IdNumber(1) + ".txt", IdNumber(2) + ".txt"};
    {
        const tools::Descriptor folder(::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(exam::WriteIntent(folder.Get(), intent, 0640), 0);
    }
    const std::string half = Bytes(Ivanov, Petrova) + Bytes(Sidorov).substr(0, 20);
    WriteFile("ball.txt", half);
    {
        test_support::LockHolder holder("ball.txt");
        ASSERT_TRUE(holder.Locked());
        const auto run = Journal({});
        EXPECT_EQ(run.status, 0) << run.err;
        ExpectRows(run.out, {"Иванов", "Петрова", "Сидоров"}, 3);
        EXPECT_EQ(ReadFile("ball.txt"), half);
    }
    const auto run = Journal({});
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectRows(run.out, {"Иванов", "Петрова", "Сидоров"}, 3);
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_TRUE(Left().empty());
}

// Pending lines start a line of their own whatever the journal ends in:
// end-of-file marks (cut by the merge), marks after lines, a last line
// typed without its end.
TEST_F(PendingResultsTest, PendingLinesStartALineOfTheirOwn) {
    struct EndCase {
        const char* name;
        std::string journal;
        std::string merged;
    };
    const std::string ivanovUnended = Bytes(Ivanov).substr(0, Bytes(Ivanov).size() - 2);
    const std::vector<EndCase> cases = {
        {"Marks", Bytes(Ivanov) + "\x1A\x1A", Bytes(Ivanov, Petrova)},
        {"MarksThenLines", "\x1A" + Bytes(Ivanov) + "\x1A", "\x1A" + Bytes(Ivanov, Petrova)},
        {"AnUnendedLine", ivanovUnended, Bytes(Ivanov, Petrova)},
        {"AnUnendedLineAndAMark", ivanovUnended + "\x1A", Bytes(Ivanov, Petrova)},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ball.txt", c.journal);
        Commit(1, Bytes(Petrova));
        {
            test_support::LockHolder holder("ball.txt");
            ASSERT_TRUE(holder.Locked());
            const auto view = Journal({});
            EXPECT_EQ(view.status, 0) << view.err;
            ExpectRows(view.out, {"Иванов", "Петрова"}, 2);
        }
        const auto merged = Journal({});
        ExpectRows(merged.out, {"Иванов", "Петрова"}, 2);
        EXPECT_EQ(ReadFile("ball.txt"), c.merged);
    }
}

// A pending file of another shape is never counted nor merged: it is named
// (status 1, as a line that is no journal line) and stays where it is.
TEST_F(PendingResultsTest, ADamagedPendingFileIsNamedAndLeftOut) {
    Commit(1, Bytes(Petrova));
    WriteFile("ball.d/" + IdNumber(2) + ".txt", Bytes(Sidorov).substr(0, 30));
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "read as the view" : "merged first");
        std::optional<test_support::LockHolder> holder;
        if (locked) holder.emplace("ball.txt");
        const auto run = Journal({});
        EXPECT_EQ(run.status, 1);
        ExpectRows(run.out, {"Иванов", "Петрова"}, 2);
        EXPECT_EQ(run.err, "ball.d/" + IdNumber(2) +
                               ".txt: это не результат теста (файл повреждён) — он не учтён и в журнал не переносится; "
                               "посмотрите его и удалите\n");
    }
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova));
    EXPECT_EQ(Left(), std::vector<std::string>{IdNumber(2) + ".txt"});
}

// A pending file that cannot be read (its rights, a failing disk) is named
// with the system's answer and left where it is; the results before and
// after it count and are merged all the same, and it counts once it can
// be read.
TEST_F(PendingResultsTest, AnUnreadablePendingFileIsNamedAndTheOthersCount) {
    Commit(1, Bytes(Sidorov));
    Commit(2, Bytes(Petrova));
    const std::string unreadable = IdNumber(1) + ".txt";
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "read as the view" : "merged first");
        std::optional<test_support::LockHolder> holder;
        if (locked) holder.emplace("ball.txt");
        const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {}, [&] {
            test_support::FailCallsInChild(EXAM_FAILING_CALL_SHIM_PATH, "read:" + unreadable);
        });
        EXPECT_EQ(run.status, 2);
        ExpectRows(run.out, {"Иванов", "Петрова"}, 2);
        EXPECT_EQ(run.err, "Внимание: ball.d/" + unreadable + ": не удаётся прочитать результат теста: " +
                               tools::FileErrorText(EIO) +
                               " — он не учтён и в журнал не переносится, пока его нельзя прочитать; проверьте права "
                               "файла\n");
    }
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova));
    EXPECT_EQ(Left(), std::vector<std::string>{unreadable});

    const auto readable = Journal({});
    EXPECT_EQ(readable.status, 0) << readable.err;
    ExpectRows(readable.out, {"Иванов", "Петрова", "Сидоров"}, 3);
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_TRUE(Left().empty());
}

// The answers record beside the journal takes its pending lines the same
// way: --questions, --student and the results' time-outs count a test
// whose result is still pending, once.
TEST_F(PendingResultsTest, TheAnswersRecordCountsItsPendingLinesToo) {
    WriteFile("otvety.txt", SectionTwoAnswers("Иванов", "9А", 10));
    WriteFile("vopros2.txt", answers_testing::QuestionFile({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    Commit(1, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3));
    Commit(2, Bytes(Sidorov) + SectionTwoAnswers("Сидоров", "9А", 8));
    {
        test_support::LockHolder holder("ball.txt");
        ASSERT_TRUE(holder.Locked());
        const auto questions = Journal({"--questions"});
        EXPECT_EQ(questions.status, 0) << questions.err;
        EXPECT_NE(questions.out.find("Итого: 3 теста."), std::string::npos) << questions.out;
        const auto student = Journal({"--student", "Сидоров"});
        EXPECT_EQ(student.status, 0) << student.err;
        EXPECT_NE(student.out.find("Сидоров"), std::string::npos) << student.out;
        EXPECT_EQ(student.out.find("нет тестов ученика"), std::string::npos) << student.out;
        const auto table = Journal({});
        ExpectRows(table.out, {"Иванов", "Петрова", "Сидоров"}, 3);
        EXPECT_NE(table.out.find("Время вышло"), std::string::npos) << "the record is matched:\n" << table.out;
    }
    const auto merged = Journal({"--questions"});
    EXPECT_NE(merged.out.find("Итого: 3 теста."), std::string::npos) << merged.out;
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_EQ(ReadFile("otvety.txt"),
              SectionTwoAnswers("Иванов", "9А", 10) + SectionTwoAnswers("Петрова", "9Б", 3) + SectionTwoAnswers("Сидоров", "9А", 8));
    EXPECT_TRUE(Left().empty());
}

}  // namespace
