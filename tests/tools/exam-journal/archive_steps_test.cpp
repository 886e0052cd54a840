// The archive step by step: each system call it makes on a file, made to
// fail in turn (an LD_PRELOAD library), takes back every step before it, so
// that the journal, the answers record and the pending results stay as they
// were, and the message names the file that failed, with its own error.
// Past the point where the journal is empty (or replaced), a failure is
// named the same way and nothing is lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "core/pending.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_calls.h"
#include "tests/support/folder.h"
#include "tests/support/lock_holder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/common/files.h"
#include "tools/exam-journal/archive.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr auto Ivanov = tui::Cp866("              Иванов      9А  тема: 2  правильно  10 ,,балл: 5\r\n");
constexpr auto Petrova = tui::Cp866("             Петрова      9Б  тема: 2  правильно   3 ,,балл: 2\r\n");

using answers_testing::SectionTwoAnswers;

std::string TodaysArchive(const std::string& name) {
    std::tm day{};
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &day);
    return examjournal::ArchiveName(name, day);
}

// The archive run with the calls `failing` ("call:file ...") made to fail with EIO.
test_support::ToolRun ArchiveFailing(const std::string& failing) {
    return test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--archive"},
                                 [failing] { test_support::FailCallsInChild(EXAM_FAILING_CALL_SHIM_PATH, failing); });
}

// The names in the current folder and in ball.d, hidden ones too.
std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        if (entry.path().filename() != exam::MergeIntentNewName) names.push_back(entry.path().lexically_relative(".").string());
    std::sort(names.begin(), names.end());
    return names;
}

struct StepCase {
    const char* name;
    std::string failing;  // "call:file ..."
    std::string err;      // the whole error output
    int status = 2;
    bool untouched = true;  // the journal and the record as they were, no archive left
};

const std::string Journal = Bytes(Ivanov);
const std::string Record = SectionTwoAnswers("Иванов", "9А", 10);
const std::string Failure = tools::FileErrorText(EIO);
const std::string Unchanged = "ball.txt: журнал не изменён\n";

class ArchiveStepsTest : public ::testing::Test {
protected:
    void Lesson(bool pending) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        WriteFile("ball.txt", Journal);
        WriteFile("otvety.txt", Record);
        ASSERT_EQ(::chmod("ball.txt", 0660), 0);
        ASSERT_EQ(::chmod("otvety.txt", 0660), 0);
        if (!pending) return;
        ASSERT_EQ(::mkdir("ball.d", 0770), 0);
        const tools::Descriptor folder(::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string id = "1767463200.M000001P42R00000001.pc12";
        const tools::Descriptor temporary(exam::CreatePendingTemporary(folder.Get(), id, 0640));
        ASSERT_GE(temporary.Get(), 0);
        ASSERT_EQ(exam::CommitPending(folder.Get(), temporary.Get(), id, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3)), 0);
    }

    test_support::TempFolder folder_;
};

// With the lock: the archives written and synchronised, the record emptied,
// then the journal; a failure at any of them undoes the steps before.
TEST_F(ArchiveStepsTest, AFailureAtEachStepUnderTheLockUndoesTheStepsBeforeIt) {
    const std::string journalArchive = TodaysArchive("ball.txt");
    const std::string recordArchive = TodaysArchive("otvety.txt");
    const std::vector<StepCase> cases = {
        {"JournalArchiveMade", "create:" + journalArchive, journalArchive + ": не удаётся открыть: " + Failure + "\n" + Unchanged},
        {"JournalArchiveWritten", "write:" + journalArchive,
         journalArchive + ": не удаётся записать: " + Failure + "\n" + Unchanged},
        {"JournalArchiveSynchronised", "fsync:" + journalArchive,
         journalArchive + ": не удаётся записать: " + Failure + "\n" + Unchanged},
        {"RecordArchiveMade", "create:" + recordArchive, recordArchive + ": не удаётся открыть: " + Failure + "\n" + Unchanged},
        {"RecordArchiveWritten", "write:" + recordArchive,
         recordArchive + ": не удаётся записать: " + Failure + "\n" + Unchanged},
        {"RecordArchiveSynchronised", "fsync:" + recordArchive,
         recordArchive + ": не удаётся записать: " + Failure + "\n" + Unchanged},
        {"RecordEmptied", "ftruncate:otvety.txt", "otvety.txt: не удаётся очистить: " + Failure + "\n" + Unchanged},
        // The record, emptied already, gets its lines back from its archive.
        {"JournalEmptied", "ftruncate:ball.txt", "ball.txt: не удаётся очистить: " + Failure + "\n" + Unchanged},
        // Past the emptying: done, and the file whose emptying may not be on
        // disk named with its own error.
        {"JournalSynchronised", "fsync:ball.txt",
         "ball.txt: очистка журнала могла не дойти до диска (" + Failure + "); строки уже в архиве\n", 0, false},
        {"RecordSynchronised", "fsync:otvety.txt",
         "otvety.txt: очистка записи ответов могла не дойти до диска (" + Failure + "); строки уже в архиве\n", 0, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson(false);
        const auto run = ArchiveFailing(c.failing);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.err, c.err);
        if (c.untouched) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(ReadFile("ball.txt"), Journal);
            EXPECT_EQ(ReadFile("otvety.txt"), Record);
            EXPECT_EQ(Listing(), (std::vector<std::string>{"ball.txt", "otvety.txt"}));
        } else {
            EXPECT_EQ(ReadFile(journalArchive), Journal);
            EXPECT_EQ(ReadFile(recordArchive), Record);
            EXPECT_EQ(ReadFile("ball.txt"), "");
            EXPECT_EQ(ReadFile("otvety.txt"), "");
        }
    }

    // The journal refuses its emptying and the record refuses its lines back:
    // they stay in the record's archive, which says so, and nothing is lost.
    Lesson(false);
    const auto run = ArchiveFailing("ftruncate:ball.txt pwrite:otvety.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "otvety.txt: строки записи ответов вернуть в неё не удалось, они остались в архиве " + recordArchive +
                           "\nball.txt: не удаётся очистить: " + Failure + "\n" + Unchanged);
    EXPECT_EQ(ReadFile("ball.txt"), Journal);
    EXPECT_EQ(ReadFile(recordArchive), Record);
    EXPECT_FALSE(fs::exists(journalArchive));
}

// Around a holder that keeps the lock: the archives, the fresh files under
// hidden names, then the renames over the journal and the record. Until the
// journal is replaced a failure undoes everything, pending results included;
// a record that cannot be replaced after it is named, its lines in its archive.
TEST_F(ArchiveStepsTest, AFailureAtEachStepAroundAHolderUndoesTheStepsBeforeIt) {
    const std::string journalArchive = TodaysArchive("ball.txt");
    const std::string recordArchive = TodaysArchive("otvety.txt");
    const std::vector<StepCase> cases = {
        {"JournalArchiveWritten", "write:" + journalArchive, journalArchive + ": не удаётся записать: " + Failure + "\n"},
        {"RecordArchiveWritten", "write:" + recordArchive, recordArchive + ": не удаётся записать: " + Failure + "\n"},
        {"FreshJournalMade", "create:.ball.txt.new*", ".: не удаётся создать новый журнал: " + Failure + "\n"},
        {"FreshRecordMade", "create:.otvety.txt.new*", ".: не удаётся создать новую запись ответов: " + Failure + "\n"},
        {"JournalReplaced", "rename:ball.txt", "ball.txt: не удаётся заменить журнал новым: " + Failure + "\n"},
        {"RecordReplaced", "rename:otvety.txt",
         "otvety.txt: не удаётся заменить запись ответов новой: " + Failure + "; её строки уже в архиве " + recordArchive +
             " и остались в ней\n",
         2, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson(true);
        const std::vector<std::string> before = Listing();
        test_support::LockHolder holder("ball.txt");
        ASSERT_TRUE(holder.Locked());
        const auto run = ArchiveFailing(c.failing);
        EXPECT_EQ(run.status, c.status) << run.out;
        if (c.untouched) {
            const std::string held = run.err.substr(0, run.err.find('\n') + 1);
            EXPECT_TRUE(held.starts_with("ball.txt: журнал занят: его держит программа")) << run.err;
            EXPECT_EQ(run.err, held + c.err + Unchanged);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(ReadFile("ball.txt"), Journal);
            EXPECT_EQ(ReadFile("otvety.txt"), Record);
            EXPECT_EQ(Listing(), before) << "the pending result kept, nothing made";
        } else {
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(ReadFile(journalArchive), Bytes(Ivanov, Petrova));
            EXPECT_EQ(ReadFile(recordArchive), Record + SectionTwoAnswers("Петрова", "9Б", 3));
            EXPECT_EQ(ReadFile("ball.txt"), "");
            EXPECT_EQ(ReadFile("otvety.txt"), Record) << "the record not replaced";
            EXPECT_EQ(Listing(), (std::vector<std::string>{journalArchive, "ball.d", "ball.txt", recordArchive, "otvety.txt"}));
        }
    }
}

}  // namespace
