// exam-journal --archive over a lesson with pending results in ball.d: they
// are merged first and move with the journal; a program that keeps holding
// the journal's lock makes the archive go ahead without it after a few
// seconds, losing nothing, naming the holder; leftovers of tests that will
// never finish are cleared and counted.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "base/file_id.h"
#include "core/pending.h"
#include "core/pending_intent.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/lock_holder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/common/files.h"
#include "tools/exam-journal/archive.h"
#include "tools/exam-journal/pending_leftovers.h"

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

std::string IdNumber(int n, const std::string& host = "pc12") {
    return "1767463200.M00000" + std::to_string(n) + "P42R0000000" + std::to_string(n) + "." + host;
}

std::string TodaysArchive(const std::string& name) {
    std::tm day{};
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &day);
    return examjournal::ArchiveName(name, day);
}

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// This computer's part of a test's id.
std::string ThisHost() {
    const std::string id(exam::MakePendingId().View());
    return id.substr(id.find('.', id.find('R')) + 1);
}

class ArchivePendingTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile("ball.txt", Bytes(Ivanov));
        WriteFile("otvety.txt", SectionTwoAnswers("Иванов", "9А", 10));
        ASSERT_EQ(::chmod("ball.txt", 0660), 0);
        ASSERT_EQ(::chmod("otvety.txt", 0660), 0);
        ASSERT_EQ(::mkdir("ball.d", 0770), 0);
    }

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

TEST_F(ArchivePendingTest, PendingResultsAreMergedFirstAndMoveWithTheJournal) {
    Commit(1, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3));
    const ino_t journal = InodeOf("ball.txt");
    const auto run = Journal({"--archive"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("ball.txt: в архив " + TodaysArchive("ball.txt") + " перенесено: 2 строки."), std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFile(TodaysArchive("ball.txt")), Bytes(Ivanov, Petrova));
    EXPECT_EQ(ReadFile(TodaysArchive("otvety.txt")), SectionTwoAnswers("Иванов", "9А", 10) + SectionTwoAnswers("Петрова", "9Б", 3));
    EXPECT_EQ(ReadFile("ball.txt"), "");
    EXPECT_EQ(ReadFile("otvety.txt"), "");
    EXPECT_EQ(InodeOf("ball.txt"), journal) << "with the lock the journal is emptied in place";
    EXPECT_TRUE(Left().empty());
}

// A holder that never lets go (a student's exam stopped in its merge, having
// written its intent and half a line): after the archive's few seconds of
// patience it goes ahead, names the holder, and every line is in the archive
// once; the journal and the record are fresh files of the same mode; a
// result committed afterwards goes into the new journal.
TEST_F(ArchivePendingTest, AHolderThatKeepsTheLockMakesItGoAheadLosingNothing) {
    Commit(1, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3));
    Commit(2, Bytes(Sidorov) + SectionTwoAnswers("Сидоров", "9А", 8));
    struct stat before {};
    ASSERT_EQ(::stat("ball.txt", &before), 0);
    exam::MergeIntent intent;
    intent.token = "7";
    intent.journal = {true, {before.st_dev, before.st_ino}, before.st_size, 0};
    intent.names = {IdNumber(1) + ".txt", IdNumber(2) + ".txt"};
    {
        const tools::Descriptor folder(::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(exam::WriteIntent(folder.Get(), intent, 0640), 0);
    }
    WriteFile("ball.txt", Bytes(Ivanov) + Bytes(Petrova).substr(0, 25));
    test_support::LockHolder holder("ball.txt");
    ASSERT_TRUE(holder.Locked());

    const auto run = Journal({"--archive"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("ball.txt: журнал занят: его держит программа"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(процесс " + std::to_string(holder.Pid())), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("перенос сделан без блокировки, ни одна строка не потеряна"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(TodaysArchive("ball.txt")), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_EQ(ReadFile(TodaysArchive("otvety.txt")),
              SectionTwoAnswers("Иванов", "9А", 10) + SectionTwoAnswers("Петрова", "9Б", 3) + SectionTwoAnswers("Сидоров", "9А", 8));
    EXPECT_EQ(ReadFile("ball.txt"), "");
    EXPECT_EQ(ReadFile("otvety.txt"), "");
    EXPECT_NE(InodeOf("ball.txt"), before.st_ino) << "a fresh journal took the name";
    EXPECT_EQ(ModeOf("ball.txt"), 0660U);
    EXPECT_EQ(ModeOf("otvety.txt"), 0660U);
    EXPECT_TRUE(Left().empty()) << Left().front();

    // The holder locks the old file: the new journal is free for everyone.
    Commit(3, Bytes(Sidorov) + SectionTwoAnswers("Сидоров", "9А", 8));
    const auto report = Journal({});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Sidorov));
    EXPECT_EQ(ReadFile("otvety.txt"), SectionTwoAnswers("Сидоров", "9А", 8));
    EXPECT_TRUE(holder.Locked());
}

// A holder stopped with its merge all but done (the lines in the journal,
// its intent saying so, only the removal of the files left): the archive
// that goes ahead around it moves each line once and takes the files the
// lines came from, so that no later merge puts them into the new journal
// a second time.
TEST_F(ArchivePendingTest, AHolderStoppedBeforeItsRemovalLeavesNothingToMergeAgain) {
    Commit(1, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3));
    Commit(2, Bytes(Sidorov) + SectionTwoAnswers("Сидоров", "9А", 8));
    struct stat journal {};
    struct stat record {};
    ASSERT_EQ(::stat("ball.txt", &journal), 0);
    ASSERT_EQ(::stat("otvety.txt", &record), 0);
    exam::MergeIntent intent;
    intent.state = exam::IntentState::Appended;
    intent.token = "7";
    intent.journal = {true, tui::FileId::Of(journal), journal.st_size, 0};
    intent.answers = {true, tui::FileId::Of(record), record.st_size, 0};
    intent.names = {IdNumber(1) + ".txt", IdNumber(2) + ".txt"};
    {
        const tools::Descriptor folder(::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(exam::WriteIntent(folder.Get(), intent, 0640), 0);
    }
    WriteFile("ball.txt", Bytes(Ivanov, Petrova, Sidorov));
    WriteFile("otvety.txt", SectionTwoAnswers("Иванов", "9А", 10) + SectionTwoAnswers("Петрова", "9Б", 3) + SectionTwoAnswers("Сидоров", "9А", 8));
    test_support::LockHolder holder("ball.txt");
    ASSERT_TRUE(holder.Locked());

    const auto run = Journal({"--archive"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(TodaysArchive("ball.txt")), Bytes(Ivanov, Petrova, Sidorov));
    EXPECT_EQ(ReadFile(TodaysArchive("otvety.txt")),
              SectionTwoAnswers("Иванов", "9А", 10) + SectionTwoAnswers("Петрова", "9Б", 3) + SectionTwoAnswers("Сидоров", "9А", 8));
    EXPECT_TRUE(Left().empty()) << Left().front();

    const auto report = Journal({});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(ReadFile("ball.txt"), "") << "merged a second time";
    EXPECT_EQ(ReadFile("otvety.txt"), "");
}

// A holder of the shared lock appends its line straight into the journal it
// opened (as programs did before the pending folder): going ahead around it
// would lose that line, so the archive refuses and names it, as before.
TEST_F(ArchivePendingTest, AHolderOfTheSharedLockIsNotGoneAroundButNamed) {
    Commit(1, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open("ball.txt", O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) ::_exit(1);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    const ino_t journal = InodeOf("ball.txt");
    const auto run = Journal({"--archive"});
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("журнал занят: его держит программа"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(процесс " + std::to_string(holder)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ball.txt: журнал не изменён"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov));
    EXPECT_EQ(InodeOf("ball.txt"), journal);
    EXPECT_FALSE(fs::exists(TodaysArchive("ball.txt")));
    EXPECT_EQ(Left(), std::vector<std::string>{IdNumber(1) + ".txt"});
}

// Leftovers of tests that will never finish: this computer's whose process
// is gone, and any that is older than the longest lesson; a running test's
// files and committed results stay.
TEST_F(ArchivePendingTest, LeftoversOfTestsThatAreOverAreClearedAndCounted) {
    const std::string host = ThisHost();
    const std::string gone = "1767463200.M000001P999999999R00000001." + host;
    const std::string running = "1767463200.M000002P" + std::to_string(::getpid()) + "R00000002." + host;
    const std::string elsewhere = IdNumber(3, "pc13");
    const std::string old = IdNumber(4, "pc14");
    for (const std::string& name : {gone + ".tmp", gone + ".now", running + ".tmp", running + ".now", elsewhere + ".tmp",
                                    old + ".now"})
        WriteFile("ball.d/" + name, "");
    const std::time_t longAgo = std::time(nullptr) - examjournal::LeftoverAge - 60;
    const timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ("ball.d/" + old + ".now").c_str(), times, 0), 0);
    Commit(5, Bytes(Petrova) + SectionTwoAnswers("Петрова", "9Б", 3));
    const auto run = Journal({"--archive"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ball.d: удалено файлов незаконченных тестов (программа закрыта, компьютер выключен): 3\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Left(), (std::vector<std::string>{running + ".now", running + ".tmp", IdNumber(3, "pc13") + ".tmp"}));
    EXPECT_EQ(ReadFile(TodaysArchive("ball.txt")), Bytes(Ivanov, Petrova));
}

}  // namespace
