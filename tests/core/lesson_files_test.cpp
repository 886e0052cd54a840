// The lesson's files as they are found in real folders: names in another case
// (copied from DOS disks), and paths that are no regular file (a FIFO with no
// writer, a link to /dev/zero, a folder), which the program refuses at once
// instead of waiting or reading forever; and the break key during a read
// that would take long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/journal.h"
#include "core/lesson_file_lookup.h"
#include "core/question_bank.h"
#include "core/exam_state.h"
#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_backend.h"
#include "tui/program_exit.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

exam::OrderTable Identity() {
    exam::OrderTable order{};
    for (std::size_t i = 1; i <= exam::MaxQuestions; ++i) order[i] = static_cast<std::int16_t>(i);
    return order;
}

// The lines noted for standard error, as the program writes them at its end.
std::string NotedLines(scripted::ScriptedBackend& backend) {
    tui::UseBackend(backend);
    try {
        tui::EndProgram(0);
    } catch (const scripted::ProgramEnded& end) {
        return end.message;
    }
    return "the program did not end";
}

class LessonFilesTest : public test_support::ProgramStateTest {
protected:
    test_support::TempFolder folder_;
};

struct NameCase {
    const char* name;
    std::vector<std::string> files;  // each holds one question whose right answer is its place + 1
    int taken;                        // the place of the file the loader reads; -1: none is read
    std::string noted;                // what standard error says at the end
};

// The file at place k holds "#<k+1>", so the right answer tells which file was read.
TEST_F(LessonFilesTest, QuestionFileInAnotherCaseIsFoundAndDoubtfulOnesNamed) {
    const std::vector<NameCase> cases = {
        {"ExactName", {"vopros2.txt"}, 0, ""},
        {"UpperCaseFromDos", {"VOPROS2.TXT"}, 0, ""},
        {"MixedCase", {"Vopros2.Txt"}, 0, ""},
        {"LowerCaseWinsOverUpper", {"VOPROS2.TXT", "vopros2.txt"}, 1,
         "VOPROS2.TXT: не читается, взят файл vopros2.txt\n"},
        {"TwoOthersFirstInByteOrder", {"vOPROS2.TXT", "VOPROS2.TXT"}, 1,
         "vOPROS2.TXT: не читается, взят файл VOPROS2.TXT\n"},
        {"OtherSectionIsNoMatch", {"VOPROS3.TXT", "vopros22.txt"}, -1, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ResetEverything();
        tui::UseBackend(backend);
        const test_support::TempFolder folder;
        for (std::size_t k = 0; k < c.files.size(); ++k)
            WriteFile(c.files[k], std::string("#").append(std::to_string(k + 1)).append("\r\n"));
        if (c.taken < 0) {
            EXPECT_EQ(exam::OpenQuestionBank(2).error, 2);
            continue;
        }
        ASSERT_EQ(exam::OpenQuestionBank(2).error, 0);
        exam::LoadQuestionBank(1, Identity());
        EXPECT_TRUE(exam::IsRightAnswer(1, static_cast<std::int16_t>(c.taken + 1)));
        EXPECT_EQ(exam::CloseQuestionBank().error, 0);
        EXPECT_EQ(NotedLines(backend), c.noted);
    }
}

TEST_F(LessonFilesTest, JournalFromDosDiskGetsTheLine) {
    WriteFile("BALL.TXT", "old\r\n");
    exam::CandidateRecord candidate;
    candidate.surname.Assign("Ivanov");
    candidate.className.Assign("9a");
    ASSERT_EQ(exam::OpenJournal().error, 0);
    exam::WriteJournalHead(candidate, 3);
    ASSERT_EQ(exam::WriteJournalTail(7, 3).error, 0);
    ASSERT_EQ(exam::CloseJournal().error, 0);
    const std::string journal = ReadFile("BALL.TXT");
    EXPECT_EQ(journal.substr(0, 5), "old\r\n");
    EXPECT_NE(journal.find("Ivanov"), std::string::npos);
    EXPECT_FALSE(test_support::Exists("ball.txt")) << "no new journal is made";
    EXPECT_EQ(exam::FindLessonFile("ball.txt").View(), "BALL.TXT");
}

struct HostileCase {
    const char* name;
    void (*make)();  // makes vopros2.txt in the current folder
};

// Each runs in a child under an alarm: a program that waited in open or read
// for ever is killed, and the test sees the signal instead of an exit status.
TEST_F(LessonFilesTest, NoRegularFileIsRefusedAtOnceWithFiveAndAReason) {
    const std::vector<HostileCase> cases = {
        {"FifoWithNoWriter", [] { ASSERT_EQ(::mkfifo("vopros2.txt", 0644), 0); }},
        {"LinkToDevZero", [] { ASSERT_EQ(::symlink("/dev/zero", "vopros2.txt"), 0); }},
        {"LinkToDevNull", [] { ASSERT_EQ(::symlink("/dev/null", "vopros2.txt"), 0); }},
        {"Folder", [] { ASSERT_EQ(::mkdir("vopros2.txt", 0755), 0); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TempFolder folder;
        c.make();
        const test_support::ChildEnd end = test_support::RunInChild([&](int out) {
            ::alarm(5);
            test_support::ResetEverything();
            tui::UseBackend(backend);
            const std::uint16_t outcome = exam::OpenQuestionBank(2).error;
            if (outcome == 0) exam::LoadQuestionBank(10, Identity());
            const std::string noted = NotedLines(backend);
            [[maybe_unused]] const ssize_t n = ::write(out, noted.data(), noted.size());
            return static_cast<int>(outcome);
        });
        ASSERT_TRUE(end.exited) << "the open or the read did not come back (signal " << end.signal << ")";
        EXPECT_EQ(end.status, 5);
        EXPECT_EQ(end.written, "vopros2.txt: не обычный файл (папка, канал или устройство)\n");
    }
}
// A line as long as the file: 256 MiB of zero bytes with no line end, which
// takes the loader a noticeable time. The break key pressed meanwhile ends it.
TEST_F(LessonFilesTest, BreakKeyEndsAReadThatTakesLong) {
    const int fd = ::open("vopros2.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{256} << 20), 0);
    ::close(fd);
    backend.BreakKey();
    ASSERT_EQ(exam::OpenQuestionBank(2).error, 0);
    try {
        exam::LoadQuestionBank(10, Identity());
        ADD_FAILURE() << "the whole file was read";
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 255);
    }
}

}  // namespace

// The question files' names have one home: the program opens, exam-check
// checks and exam-lesson copies the same seven names.
TEST(LessonFileNames, EachSectionHasItsQuestionFileAndNoOtherNameIsOne) {
    for (std::size_t section = 1; section <= static_cast<std::size_t>(exam::SectionCount); ++section) {
        const std::string name = "vopros" + std::to_string(section) + ".txt";
        EXPECT_EQ(exam::QuestionFileName(section).View(), name);
        EXPECT_EQ(exam::SectionOfQuestionFile(name), section) << name;
    }
    for (const char* other : {"vopros0.txt", "vopros8.txt", "VOPROS2.TXT", "vopros2.txt.bak", "vopros12.txt",
                              "vopros.txt", "ball.txt", ""})
        EXPECT_EQ(exam::SectionOfQuestionFile(other), std::nullopt) << other;
}

// The names are made at compile time too, for the texts that list them all.
static_assert(exam::QuestionFileName(2).View() == "vopros2.txt");
TEST(LessonFileNames, TextsListThemFromTheFirstToTheLast) {
    EXPECT_EQ(exam::QuestionFileNames.View(), "vopros1.txt … vopros7.txt");
}
