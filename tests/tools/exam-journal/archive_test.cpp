// Starting a new journal: the lines move into the day's archive, the journal
// stays the same file, emptied; failures leave everything as it was; and
// tests that finish meanwhile lose nothing.
#include "tools/exam-journal/archive.h"
#include "tools/exam-journal/journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/journal.h"
#include "core/pending.h"
#include "core/exam_state.h"
#include "tests/support/attribute_folder.h"
#include "tests/support/folder.h"
#include "tools/common/installed_group.h"
#include "tests/support/lock_holder.h"
#include "tests/support/program_state.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tests/support/wall_clock_backend.h"
#include "tools/common/files.h"
#include "base/cp866.h"

namespace {

using namespace std::chrono_literals;
using test_support::Bytes;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr auto Ivanov = tui::Cp866("              Иванов      9А  тема: 1  правильно  17 ,,балл: 5\r\n");
constexpr auto Petrova = tui::Cp866("             Петрова      9Б  тема: 2  правильно   3 ,,балл: 2\r\n");
constexpr auto Sidorov = tui::Cp866("             Сидоров      9А  тема: 1  правильно  14 ,,балл: 3\r\n");

// How this test's processes are named to a teacher: the program as the
// system names it, and the user.
std::string OwnProgramName() {
    std::string name = ReadFile("/proc/self/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}
std::string OwnUserName() { return tools::UserName(::getuid()); }

test_support::ToolRun Archive(const std::function<void()>& inChild = {}) {
    return test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--archive"}, inChild);
}

std::string TodaysArchive(const std::string& journal = "ball.txt") {
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    ::localtime_r(&now, &day);
    return examjournal::ArchiveName(journal, day);
}

struct stat StatOf(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
    return info;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetEverything();
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        test_support::ResetEverything();
    }
    test_support::TempFolder folder_;
    mode_t oldMask_ = 0;
};

TEST(ArchiveNameTest, TheDateGoesBeforeTheExtension) {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 4;
    EXPECT_EQ(examjournal::ArchiveName("ball.txt", day), "ball-2026-12-04.txt");
    EXPECT_EQ(examjournal::ArchiveName("/home/учитель/урок.1/ball.txt", day), "/home/учитель/урок.1/ball-2026-12-04.txt");
    EXPECT_EQ(examjournal::ArchiveName("урок.1/journal", day), "урок.1/journal-2026-12-04");
    EXPECT_EQ(examjournal::ArchiveName(".ball", day), ".ball-2026-12-04");
}

TEST_F(ArchiveTest, MovesEveryLineAndEmptiesTheSameJournalFile) {
    const std::string lines = Bytes(Ivanov, Petrova, Sidorov);
    WriteFile("ball.txt", lines);
    ASSERT_EQ(::chmod("ball.txt", 0664), 0);
    const struct stat before = StatOf("ball.txt");

    const auto run = Archive();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string archive = TodaysArchive();
    EXPECT_EQ(run.out, "ball.txt: в архив " + archive + " перенесено: 3 строки. Журнал пуст и готов к новому уроку.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(archive), lines);
    EXPECT_EQ(ReadFile("ball.txt"), "");

    const struct stat after = StatOf("ball.txt");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The archive is closed to students whatever the journal allowed:
    // outside a protected lesson its owner alone reads it.
    EXPECT_EQ(StatOf(archive).st_mode & 07777, 0600U);
}

// The answers record beside the journal moves with it, both or neither.
TEST_F(ArchiveTest, TheAnswersRecordMovesWithTheJournal) {
    const std::string lines = Bytes(Ivanov, Petrova);
    const std::string answers = answers_testing::FixtureRecord();
    WriteFile("ball.txt", lines);
    WriteFile("otvety.txt", answers);
    ASSERT_EQ(::chmod("otvety.txt", 0660), 0);
    const struct stat before = StatOf("otvety.txt");
    const auto run = Archive();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string archive = TodaysArchive("otvety.txt");
    EXPECT_EQ(run.out, "ball.txt: в архив " + TodaysArchive() +
                           " перенесено: 2 строки. Журнал пуст и готов к новому уроку.\notvety.txt: в архив " +
                           archive + " перенесено: 10 строк.\n");
    EXPECT_EQ(ReadFile(archive), answers);
    EXPECT_EQ(ReadFile("otvety.txt"), "");
    EXPECT_EQ(StatOf("otvety.txt").st_ino, before.st_ino) << "the same file, emptied in place";
    EXPECT_EQ(StatOf("otvety.txt").st_mode, before.st_mode);
    EXPECT_EQ(StatOf(archive).st_mode & 07777, 0600U) << "outside a protected lesson its owner alone reads it";

    // An archived record is read as any record is.
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    const auto read = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", archive});
    EXPECT_NE(read.out.find("возможно, неверный ответ в файле  Вопрос 2\n"), std::string::npos) << read.out << read.err;

    // Without a record only the journal moves, and nothing is made.
    ::unlink("otvety.txt");
    WriteFile("ball.txt", lines);
    const auto alone = Archive();
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_FALSE(test_support::Exists("otvety.txt"));
}

// Archiving an archive, or a journal of another name, moves the answers
// record of that journal alone (the archive of the record made with it, or
// none): the lesson's live journal and record stay as they are.
TEST_F(ArchiveTest, AnArchiveMovesWithItsOwnRecordAndTheLessonsStayAsTheyAre) {
    const std::string live = Bytes(Ivanov);
    const std::string liveAnswers = answers_testing::FixtureRecord();
    const std::string old = Bytes(Petrova, Sidorov);
    const std::string oldAnswers = answers_testing::RecordLine("Петрова", "9Б", 2, " 1:1+ 2:2+ 3:3+ 4:1- 5:1- 6:2- 7:1- 8:1- 9:1- 10:-",
                                                               true, "15:00", 1);
    struct Case {
        const char* name;
        std::string journal;  // archived
        std::string record;   // its record, made beside it; empty: none
    };
    const std::vector<Case> cases = {
        {"ArchiveWithItsRecord", "ball-2024-05-01.txt", "otvety-2024-05-01.txt"},
        {"ArchiveOfAnArchive", "ball-2024-05-01-2024-05-02.txt", "otvety-2024-05-01-2024-05-02.txt"},
        {"ArchiveWithoutARecord", "ball-2024-05-01.txt", ""},
        {"JournalOfAnotherName", "staryi.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
        WriteFile("ball.txt", live);
        WriteFile("otvety.txt", liveAnswers);
        WriteFile(c.journal, old);
        if (!c.record.empty()) WriteFile(c.record, oldAnswers);

        const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--archive", c.journal});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string said = c.journal + ": в архив " + TodaysArchive(c.journal) +
                           " перенесено: 2 строки. Журнал пуст и готов к новому уроку.\n";
        if (!c.record.empty()) said += c.record + ": в архив " + TodaysArchive(c.record) + " перенесено: 1 строка.\n";
        EXPECT_EQ(run.out, said);
        EXPECT_EQ(ReadFile("ball.txt"), live);
        EXPECT_EQ(ReadFile("otvety.txt"), liveAnswers);
        EXPECT_FALSE(test_support::Exists(TodaysArchive("otvety.txt")));
        EXPECT_EQ(ReadFile(c.journal), "");
        EXPECT_EQ(ReadFile(TodaysArchive(c.journal)), old);
        if (!c.record.empty()) {
            EXPECT_EQ(ReadFile(c.record), "");
            EXPECT_EQ(ReadFile(TodaysArchive(c.record)), oldAnswers);
        }
        // The new archives know each other as the first ones did.
        if (!c.record.empty()) {
            const auto table = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {TodaysArchive(c.journal)});
            EXPECT_NE(table.out.find("Время вышло"), std::string::npos) << table.out;
        }
    }
}

TEST_F(ArchiveTest, ARecordThatCannotMoveKeepsTheJournalWhereItWas) {
    const std::string lines = Bytes(Ivanov, Petrova);
    const std::string answers = answers_testing::FixtureRecord();
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string said;  // in the error output
    };
    const std::vector<Case> cases = {
        {"RecordIsAFolder", [] { ::mkdir("otvety.txt", 0755); }, "otvety.txt: не удаётся открыть"},
        {"RecordsArchiveIsAFolder",
         [&] {
             WriteFile("otvety.txt", answers);
             ::mkdir(TodaysArchive("otvety.txt").c_str(), 0755);
         },
         TodaysArchive("otvety.txt") + ": не удаётся открыть"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("otvety.txt");
        std::filesystem::remove_all(TodaysArchive("otvety.txt"));
        std::filesystem::remove_all(TodaysArchive());
        WriteFile("ball.txt", lines);
        c.spoil();
        const auto run = Archive();
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("ball.txt: журнал не изменён"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile("ball.txt"), lines);
        EXPECT_FALSE(test_support::Exists(TodaysArchive())) << "the journal's archive taken back";
        if (std::filesystem::is_regular_file("otvety.txt")) {
            EXPECT_EQ(ReadFile("otvety.txt"), answers);
        }
    }
    std::filesystem::remove_all(TodaysArchive("otvety.txt"));

    // The record's lock held past the patience: nothing moves.
    std::filesystem::remove_all("otvety.txt");
    WriteFile("otvety.txt", answers);
    const test_support::LockHolder holder("otvety.txt");
    const auto busy = Archive();
    EXPECT_EQ(busy.status, 2);
    EXPECT_NE(busy.err.find("otvety.txt: журнал занят"), std::string::npos) << busy.err;
    EXPECT_EQ(ReadFile("ball.txt"), lines);
    EXPECT_EQ(ReadFile("otvety.txt"), answers);
}

TEST_F(ArchiveTest, TheDaysSecondArchiveIsAppendedWholeLines) {
    const std::string archive = TodaysArchive();
    // An archive whose last line lost its end, and a journal whose last line has none.
    const std::string earlier = std::string(Ivanov.view().substr(0, Ivanov.size() - 2));
    WriteFile(archive, earlier);
    WriteFile("ball.txt", Bytes(Petrova, Sidorov.view().substr(0, Sidorov.size() - 2)));
    ASSERT_EQ(Archive().status, 0);
    EXPECT_EQ(ReadFile(archive), Bytes(Ivanov, Petrova, Sidorov));

    WriteFile("ball.txt", Bytes(Petrova));
    const auto again = Archive();
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("перенесено: 1 строка."), std::string::npos) << again.out;
    EXPECT_EQ(ReadFile(archive), Bytes(Ivanov, Petrova, Sidorov, Petrova));
    EXPECT_EQ(ReadFile("ball.txt"), "");
}

TEST_F(ArchiveTest, AFolderStandsForItsJournal) {
    ASSERT_EQ(::mkdir("9a", 0755), 0);
    WriteFile("9a/ball.txt", Bytes(Ivanov));
    const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--archive", "9a"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(TodaysArchive("9a/ball.txt")), Bytes(Ivanov));
    EXPECT_EQ(ReadFile("9a/ball.txt"), "");
    EXPECT_EQ(test_support::ListFolder(), "9a ");
}

TEST_F(ArchiveTest, AnEmptyJournalMakesNoArchive) {
    for (const std::string empty : {"", "\x1A", "\r\n\r\n"}) {
        WriteFile("ball.txt", empty);
        const auto run = Archive();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "ball.txt: в журнале нет строк — переносить нечего\n");
        EXPECT_EQ(test_support::ListFolder(), "ball.txt ");
        EXPECT_EQ(ReadFile("ball.txt"), empty);
    }
}

// A journal line written as UTF-16 text (little-endian, with its byte-order
// mark), as an editor saves it when told to.
std::string Utf16Line() {
    const std::u16string text = u"              Иванов      9А  тема: 1  правильно  17 ,,балл: 5\r\n";
    std::string bytes = "\xFF\xFE";
    for (const char16_t ch : text) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}

std::string RandomBytes(std::size_t count) {
    std::mt19937 random(20);
    std::string bytes;
    while (bytes.size() < count) bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

struct RefusalCase {
    const char* name;
    std::string journal;
};

TEST_F(ArchiveTest, AFileWithoutOneJournalLineIsRefusedAndLeftAsItWas) {
    const std::vector<RefusalCase> cases = {
        {"RandomBytes", RandomBytes(8192)},
        {"AQuestionFile", Bytes(tui::Cp866("Столица Франции?"), "\r\n", tui::Cp866("1) Париж"), "\r\n",
                                tui::Cp866("2) Лион"), "\r\n#1\r\n")},
        {"Utf16Text", Utf16Line() + Utf16Line()},
        {"MarksAndRubbish", Bytes("\x1A", tui::Cp866("это не строка журнала"), "\r\n\x1A")},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ball.txt", c.journal);
        const auto run = Archive();
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "ball.txt: ни одна строка не похожа на строку журнала — это не журнал программы exam\n"
                           "ball.txt: журнал не изменён\n");
        EXPECT_EQ(ReadFile("ball.txt"), c.journal);
        EXPECT_EQ(test_support::ListFolder(), "ball.txt ");
    }
}

TEST_F(ArchiveTest, LinesThatAreNotJournalLinesAreMovedAndCounted) {
    // The UTF-16 line's end is "\r\0\n\0": its last zero byte is a line of its own.
    WriteFile("ball.txt", Bytes(Ivanov, tui::Cp866("это не строка журнала\r\n"), Petrova, Utf16Line()));
    const auto run = Archive();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ball.txt: в архив " + TodaysArchive() +
                           " перенесено: 5 строк (из них не строки журнала: 3). Журнал пуст и готов к новому уроку.\n");
    EXPECT_EQ(ReadFile("ball.txt"), "");
}

struct MarkCase {
    const char* name;
    std::string journal;
};

// A program that stops at the first end-of-file mark (as those of DOS do)
// must find every line of the day's archive before it.
TEST_F(ArchiveTest, EndOfFileMarksStayOutOfTheArchive) {
    const std::vector<MarkCase> cases = {
        {"EndsInAMark", Bytes(Ivanov, Petrova, "\x1A")},
        {"MarksAmongLines", Bytes("\x1A", Ivanov, "\x1A\x1A\x1A", Petrova, "\x1A\x1A")},
        {"MarkAtTheEndOfAnUnendedLine", Bytes(Ivanov, Petrova.view().substr(0, Petrova.size() - 2), "\x1A")},
        {"RubbishAfterTheLastMark", Bytes(Ivanov, Petrova, "\x1A", "rubbish")},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder lesson;
        // Two archives on one day: the second is appended to the first.
        WriteFile("ball.txt", c.journal);
        ASSERT_EQ(Archive().status, 0);
        WriteFile("ball.txt", c.journal);
        const auto second = Archive();
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_NE(second.out.find("перенесено: 2 строки."), std::string::npos) << second.out;
        EXPECT_EQ(ReadFile(TodaysArchive()), Bytes(Ivanov, Petrova, Ivanov, Petrova));
        EXPECT_EQ(ReadFile("ball.txt"), "");
    }
}

// The report reads a journal whole and refuses one over its limit; the
// archive, which moves it, takes it all the same.
TEST_F(ArchiveTest, AJournalOverWhatTheReportReadsIsMovedWhole) {
    WriteFile("ball.txt", Bytes(Ivanov));
    const auto size = static_cast<off_t>(tools::LargestJournal) + 1;
    ASSERT_EQ(::truncate("ball.txt", size), 0);  // a line of zero bytes follows
    {
        const tools::Descriptor journal(::open("ball.txt", O_WRONLY | O_APPEND));
        const std::string rest = Bytes("\r\n", Petrova);
        ASSERT_EQ(::write(journal.Get(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    }
    const auto report = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {});
    EXPECT_EQ(report.status, 2);

    const auto run = Archive();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("перенесено: 3 строки (из них не строки журнала: 1)"), std::string::npos) << run.out;
    const std::string archive = ReadFile(TodaysArchive());
    EXPECT_EQ(archive.size(), static_cast<std::size_t>(size) + 2 + Petrova.size());
    EXPECT_TRUE(archive.starts_with(Ivanov.view()));
    EXPECT_TRUE(archive.ends_with(Bytes("\r\n", Petrova)));
    EXPECT_EQ(ReadFile("ball.txt"), "");
}

struct FailureCase {
    const char* name;
    std::function<void(const std::string& archive)> prepare;
    std::function<void()> inChild;
    std::string err;                       // its start
    std::optional<std::string> archiveAfter;  // nothing: there is no archive afterwards
};

TEST_F(ArchiveTest, OnAnyFailureTheJournalStaysAsItWas) {
    const std::string lines = Bytes(Ivanov, Petrova, Sidorov);
    const std::string earlier = Bytes(Sidorov);
    const auto limitFileSize = [](rlim_t bytes) {
        return [bytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    };
    const std::vector<FailureCase> cases = {
        {"ArchiveNameIsAFolder", [](const std::string& a) { ::mkdir(a.c_str(), 0755); }, {},
         "не удаётся открыть: это папка, а не файл\n", std::nullopt},
        {"ArchiveNameIsALink",
         [](const std::string& a) {
             WriteFile("other.txt", "other");
             ASSERT_EQ(::symlink("other.txt", a.c_str()), 0);
         },
         {}, "это ссылка, а не файл — архив в неё не пишется\n", std::nullopt},
        {"NewArchiveDiskFull", [](const std::string&) {}, limitFileSize(100),
         "не удаётся записать: файл больше, чем разрешено\n", std::nullopt},
        {"DaysArchiveDiskFull", [&](const std::string& a) { WriteFile(a, earlier); },
         limitFileSize(earlier.size() + 70), "не удаётся записать: файл больше, чем разрешено\n", earlier},
        // As a teacher's shell starts it: the limit's signal not ignored.
        {"FileSizeLimitAndItsSignal", [](const std::string&) {},
         [] {
             std::signal(SIGXFSZ, SIG_DFL);
             const rlimit limit{100, 100};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         "не удаётся записать: файл больше, чем разрешено\n", std::nullopt},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder lesson;
        WriteFile("ball.txt", lines);
        const std::string archive = TodaysArchive();
        c.prepare(archive);
        const auto run = Archive(c.inChild);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, archive + ": " + c.err + "ball.txt: журнал не изменён\n");
        EXPECT_EQ(ReadFile("ball.txt"), lines);
        if (c.archiveAfter) {
            EXPECT_EQ(ReadFile(archive), *c.archiveAfter);
        } else {
            struct stat info {};
            const bool regularFile = ::lstat(archive.c_str(), &info) == 0 && S_ISREG(info.st_mode);
            EXPECT_FALSE(regularFile) << "a partial archive was left";
        }
        if (test_support::Exists("other.txt")) {
            EXPECT_EQ(ReadFile("other.txt"), "other");
        }
    }
}

TEST_F(ArchiveTest, AJournalThatIsNoPlainFileIsRefusedAtOnce) {
    const auto missing = Archive();
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "ball.txt: не удаётся открыть: нет такого файла\nball.txt: журнал не изменён\n");

    ASSERT_EQ(::mkfifo("ball.txt", 0666), 0);  // no writer: a blocking open would hang
    const auto start = std::chrono::steady_clock::now();
    const auto fifo = Archive();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(fifo.status, 2);
    EXPECT_EQ(fifo.err,
              "ball.txt: это не обычный файл — перенести его строки в архив нельзя\nball.txt: журнал не изменён\n");
}

TEST_F(ArchiveTest, ALockHeldBrieflyIsWaitedForAndOneHeldTooLongIsReported) {
    WriteFile("ball.txt", Bytes(Ivanov));
    {
        // Timed from before the holder takes the lock, which it keeps 300 ms:
        // an archive that did not wait for it would end sooner however slow
        // the machine is.
        const auto beforeTheLock = std::chrono::steady_clock::now();
        const test_support::LockHolder brief("ball.txt", 300ms);
        ASSERT_TRUE(brief.Locked());
        const auto run = Archive();
        const auto waited = std::chrono::steady_clock::now() - beforeTheLock;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_GE(waited, 300ms);
        EXPECT_EQ(ReadFile("ball.txt"), "");
    }
    WriteFile("ball.txt", Bytes(Petrova));
    const std::string archived = ReadFile(TodaysArchive());
    const test_support::LockHolder holder("ball.txt");
    ASSERT_TRUE(holder.Locked());
    const auto start = std::chrono::steady_clock::now();
    const auto run = Archive();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 2);
    // The holder is named by the system's table of locks: this test's own
    // child, a running program of root's.
    EXPECT_EQ(run.err, "ball.txt: журнал занят: его держит программа " + OwnProgramName() + " (процесс " +
                           std::to_string(holder.Pid()) + ", пользователь " + OwnUserName() +
                           ") дольше 3 с; подождите и повторите\n"
                           "ball.txt: журнал не изменён\n");
    EXPECT_GE(waited, examjournal::ReportLockWait);
    EXPECT_LT(waited, examjournal::ReportLockWait + 5s);
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Petrova));
    EXPECT_EQ(ReadFile(TodaysArchive()), archived);
}

// Any process names itself as it likes (prctl(PR_SET_NAME)): a holder whose
// name holds control bytes (ESC, BEL, DEL, a C1 control in UTF-8) is named
// with '?' for each byte of them, its printable letters kept.
TEST_F(ArchiveTest, AHoldersNameCannotActOnTheTeachersTerminal) {
    WriteFile("ball.txt", Bytes(Ivanov));
    const std::string name = std::string("ex\x1B[2J\x07") + "Я" + "\xC2\x9B\x7F";
    ASSERT_LT(name.size(), 16u) << "a process name has at most 15 bytes";
    std::array<int, 2> ready{};
    ASSERT_EQ(::pipe(ready.data()), 0);
    const pid_t holder = test_support::StartChild([&] {
        ::close(ready[0]);
        if (::prctl(PR_SET_NAME, name.c_str()) != 0) return 1;
        const int fd = ::open("ball.txt", O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) return 2;
        if (::write(ready[1], "!", 1) != 1) return 3;
        for (;;) ::pause();
    });
    ASSERT_GT(holder, 0);
    ::close(ready[1]);
    char got = 0;
    const bool locked = ::read(ready[0], &got, 1) == 1;
    ::close(ready[0]);
    test_support::ToolRun run;
    if (locked) run = Archive();
    ::kill(holder, SIGKILL);
    const test_support::ChildEnd end = test_support::WaitForChild(holder);
    ASSERT_TRUE(locked) << "the holder ended with " << end.status;

    EXPECT_EQ(run.status, 2);
    const std::string shown = std::string("ex?[2J?") + "Я" + "???";
    EXPECT_NE(run.err.find("журнал занят: его держит программа " + shown + " (процесс " + std::to_string(holder) + ","),
              std::string::npos)
        << run.err;
    for (const char ch : run.err) {
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_TRUE(ch == '\n' || (byte >= 0x20 && byte != 0x7F)) << "a control byte " << int{byte} << " in: " << run.err;
    }
    EXPECT_EQ(run.err.find("\xC2\x9B"), std::string::npos) << "a C1 control in UTF-8 reached the terminal";
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(Ivanov));
}

// A program finishing its test: the journal's own open, head, tail and
// close, in a process of its own. 0, or the error number.
int FinishExam(int number) {
    exam::ResetJournal();
    exam::CandidateRecord candidate;
    const std::string surname = std::string(tui::Cp866("Ученик").view()) + std::to_string(number);
    candidate.surname.Assign(surname);
    candidate.className.Assign(std::to_string(5 + number % 7));
    if (const auto e = exam::OpenJournal().error) return e;
    exam::WriteJournalHead(candidate, static_cast<std::int16_t>(1 + number % 7));
    if (const auto e = exam::WriteJournalTail(static_cast<std::int16_t>(number % 11), 2 + number % 4).error) return e;
    return exam::CloseJournal().error;
}

// A lesson folder that keeps the append-only attribute (chattr +a), the
// current folder while it lasts, inside the test's own folder.
class AppendOnlyFolder {
public:
    AppendOnlyFolder() {
        if (folder_.Ready()) std::filesystem::current_path(Lesson());
    }
    // Out of the lesson before its file system is unmounted.
    ~AppendOnlyFolder() { std::filesystem::current_path(came_); }
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;

    bool Ready() const { return folder_.Ready(); }
    const std::string& Why() const { return folder_.Why(); }
    // Gives `file` (in the current folder) the attribute; false when it could not.
    bool Set(const std::string& file) { return folder_.Set(file, 'a'); }

private:
    std::filesystem::path Lesson() const { return came_ / "lesson"; }
    static std::filesystem::path Made(const std::filesystem::path& folder) {
        std::filesystem::create_directory(folder);
        return folder;
    }

    std::filesystem::path came_ = std::filesystem::current_path();
    test_support::AttributeFolder folder_{Made(Lesson())};
};

// A lesson in a folder that keeps the append-only attribute, with a journal
// of two lines and an answers record; skipped where no such folder can be
// had.
class AppendOnlyArchiveTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to set the append-only attribute";
        lesson_.emplace();
        if (!lesson_->Ready()) GTEST_SKIP() << lesson_->Why();
        WriteFile("ball.txt", lines_);
        WriteFile("otvety.txt", answers_);
    }
    void TearDown() override {
        lesson_.reset();
        ArchiveTest::TearDown();
    }
    std::optional<AppendOnlyFolder> lesson_;
    const std::string lines_ = Bytes(Ivanov, Petrova);
    const std::string answers_ = answers_testing::FixtureRecord();
};

// Whether a process other than this one has `file` open for reading and
// writing, as the system's table of each process's open files shows.
bool OpenForWritingElsewhere(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path wanted = fs::absolute(file);
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", error)) {
            std::error_code unreadable;
            if (fs::read_symlink(fd.path(), unreadable) != wanted) continue;
            const std::string info = test_support::ReadBytes(process.path() / "fdinfo" / fd.path().filename());
            const std::size_t flags = info.find("flags:");
            if (flags != std::string::npos && (std::stoul(info.substr(flags + 6), nullptr, 8) & O_ACCMODE) == O_RDWR)
                return true;
        }
    }
    return false;
}

const std::string AppendOnlyWords =
    "у файла есть атрибут «только дописывание» (chattr +a), и очистить его после переноса нельзя — "
    "попросите администратора снять атрибут командой «chattr -a ";

// A journal or answers record with the append-only attribute can take lines
// but never be emptied: the archive says so, with the command that takes the
// attribute off, and moves nothing; no line is lost and no archive is left.
TEST_F(AppendOnlyArchiveTest, AnAppendOnlyJournalOrRecordIsLeftWholeAndTheReasonTold) {
    struct Case {
        const char* name;
        std::string file;  // given the attribute now
        std::string err;
    };
    const std::vector<Case> cases = {
        {"AppendOnlyRecord", "otvety.txt",
         "otvety.txt: " + AppendOnlyWords + "otvety.txt» и повторите перенос; запись ответов переносится вместе с "
         "журналом\nball.txt: журнал не изменён\n"},
        {"AppendOnlyJournalAndRecord", "ball.txt",
         "ball.txt: " + AppendOnlyWords + "ball.txt» и повторите перенос\nball.txt: журнал не изменён\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lesson_->Set(c.file));
        const auto run = Archive();
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(ReadFile("ball.txt"), lines_);
        EXPECT_EQ(ReadFile("otvety.txt"), answers_);
        EXPECT_FALSE(test_support::Exists(TodaysArchive()));
        EXPECT_FALSE(test_support::Exists(TodaysArchive("otvety.txt")));
    }
    // A test that ends meanwhile still appends to the journal.
    ASSERT_EQ(test_support::RunInChild([](int) { return FinishExam(1); }).status, 0);
    EXPECT_TRUE(ReadFile("ball.txt").starts_with(lines_));
    EXPECT_GT(ReadFile("ball.txt").size(), lines_.size());
}

// The attribute given to the journal while the archive waits for its lock,
// after the archive has opened it: the record is emptied first, then the
// journal refuses; the record gets its lines back from its archive, from its
// start, and both archives are taken back. Nothing is lost, and the message
// says what happened.
TEST_F(AppendOnlyArchiveTest, AJournalMadeAppendOnlyDuringTheArchiveGivesTheRecordItsLinesBack) {
    std::optional<test_support::LockHolder> holder;
    holder.emplace("ball.txt");
    ASSERT_TRUE(holder->Locked());
    test_support::ToolRun run;
    std::thread archive([&] { run = Archive(); });
    // The archive has the journal open for the emptying and waits for the lock.
    const bool seen = test_support::WaitUntil([] { return OpenForWritingElsewhere("ball.txt"); }, 2500ms);
    const bool set = seen && lesson_->Set("ball.txt");
    holder.reset();  // lets go of the lock
    archive.join();
    ASSERT_TRUE(seen) << "the archive did not open the journal";
    ASSERT_TRUE(set);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ball.txt: не удаётся очистить: " + AppendOnlyWords +
                           "ball.txt» и повторите перенос\nball.txt: журнал не изменён\n");
    EXPECT_EQ(ReadFile("ball.txt"), lines_);
    EXPECT_EQ(ReadFile("otvety.txt"), answers_) << "the record's lines back, and nothing in front of them";
    EXPECT_FALSE(test_support::Exists(TodaysArchive()));
    EXPECT_FALSE(test_support::Exists(TodaysArchive("otvety.txt")));
}

std::vector<std::string> JournalLines(const std::string& bytes, std::string& problems) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            problems += "ends inside a line: " + bytes.substr(at) + "\n";
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST_F(ArchiveTest, ThirtyExamsFinishingWhileTheArchiveRunsLoseNoLine) {
    constexpr int Programs = 30;
    WriteFile("ball.txt", "");
    test_support::WallClockBackend backend;  // a program waits for the archive's lock in real time
    tui::UseBackend(backend);
    std::array<int, 2> gate{};
    ASSERT_EQ(::pipe(gate.data()), 0);
    std::vector<pid_t> programs;
    for (int n = 1; n <= Programs; ++n) {
        const pid_t child = test_support::StartChild([&gate, n] {
            ::close(gate[1]);
            char go = 0;
            [[maybe_unused]] const auto opened = ::read(gate[0], &go, 1);  // all start together
            std::this_thread::sleep_for(std::chrono::milliseconds(n * 13 % 400));
            return FinishExam(n);
        });
        ASSERT_GE(child, 0);
        programs.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);

    // Archives one after another while the tests finish, for a while after the last.
    std::vector<std::string> reports;
    const auto until = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < until) {
        const auto run = Archive();
        ASSERT_EQ(run.status, 0) << run.err;
        reports.push_back(run.out);
        std::this_thread::sleep_for(15ms);
    }
    for (const pid_t program : programs) {
        const test_support::ChildEnd end = test_support::WaitForChild(program);
        EXPECT_TRUE(end.exited && end.status == 0)
            << "a program ended with status " << end.status << ", signal " << end.signal;
    }

    std::string problems;
    std::vector<std::string> lines = JournalLines(ReadFile(TodaysArchive()), problems);
    const std::vector<std::string> left = JournalLines(ReadFile("ball.txt"), problems);
    lines.insert(lines.end(), left.begin(), left.end());
    // A result whose merge found the archive holding the lock, after the
    // last archive, waits in the pending folder: recorded all the same.
    if (test_support::Exists("ball.d")) {
        const int pending = ::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::vector<std::string> names;
        EXPECT_EQ(exam::ListCommitted(pending, names), 0);
        for (const std::string& name : names) {
            exam::PendingResult result;
            EXPECT_EQ(exam::ReadPendingResult(pending, name, result).kind, exam::PendingRead::Whole) << name;
            const std::vector<std::string> waiting = JournalLines(result.journalLine, problems);
            lines.insert(lines.end(), waiting.begin(), waiting.end());
        }
        ::close(pending);
    }
    EXPECT_EQ(problems, "");
    std::map<std::string, int> seen;
    for (const std::string& line : lines) ++seen[line];
    for (int n = 1; n <= Programs; ++n) {
        exam::ResetJournal();
        test_support::TempFolder alone;
        WriteFile("ball.txt", "");
        ASSERT_EQ(FinishExam(n), 0);
        const std::string expected = ReadFile("ball.txt").substr(0, ReadFile("ball.txt").size() - 2);
        EXPECT_EQ(seen[expected], 1) << "program " << n;
        seen.erase(expected);
    }
    EXPECT_TRUE(seen.empty()) << seen.size() << " lines that no program wrote, e.g. " << seen.begin()->first;

    // The archives ran among the tests: more than one of them found lines to move.
    int moving = 0;
    for (const std::string& report : reports) moving += report.find("перенесено") != std::string::npos;
    EXPECT_GE(moving, 2) << reports.size() << " archive runs";
}

}  // namespace
