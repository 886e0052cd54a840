// The running test's status file: its form read back and refused when it is
// not whole, and its writer thread, which must never hold up the program's
// line, keeps only the latest state, takes no signal, removes the file after
// the commit and lets the program end while a write hangs.
#include "core/test_status.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <condition_variable>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/exam_clock.h"
#include "core/checksum.h"
#include "core/exam_state.h"
#include "core/test_status_format.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/wait_until.h"
#include "base/cp866.h"

namespace {

using exam::TestStatus;

TestStatus SampleStatus() {
    TestStatus status;
    status.surname.Assign(tui::Cp866("Иванов-Петров Иван").view());
    status.className.Assign(tui::Cp866("9А").view());
    status.section = 2;
    status.startedAt = 1767463200;
    status.updatedAt = 1767463321;
    status.question = 3;
    status.questionCount = 10;
    status.secondsLeft = 719;
    status.limitSeconds = 840;
    return status;
}

TEST(TestStatusFormat, ReadsBackWhatItWritesAlwaysOfOneSize) {
    TestStatus longest = SampleStatus();
    longest.surname.Assign(std::string(255, '\xE9'));
    longest.className.Assign(std::string(255, 'W'));
    longest.section = 6;
    longest.questionCount = 20;
    longest.question = 20;
    longest.startedAt = longest.updatedAt = 9'000'000'000'000'000'000;
    TestStatus empty = SampleStatus();
    empty.surname.Clear();
    empty.className.Clear();
    empty.secondsLeft = 0;
    for (const TestStatus& status : {SampleStatus(), longest, empty}) {
        const exam::TestStatusBytes bytes = exam::ComposeTestStatus(status);
        ASSERT_EQ(bytes.Size(), exam::TestStatusSize);
        const auto read = exam::ParseTestStatus(bytes);
        ASSERT_TRUE(read.has_value()) << bytes.View();
        EXPECT_EQ(*read, status);
    }
    EXPECT_TRUE(exam::ComposeTestStatus(SampleStatus()).View().starts_with(
        "exam-now 1\nsurname \x88\xA2\xA0\xAD\xAE\xA2-\x8F\xA5\xE2\xE0\xAE\xA2 \x88\xA2\xA0\xAD\nclass 9\x80\nsection 2\n"
        "started 1767463200\nupdated 1767463321\nquestion 3 10\nleft 719\nlimit 840\ncheck "));
}

TEST(TestStatusFormat, ALineEndTypedIntoANameIsASpace) {
    TestStatus status = SampleStatus();
    status.surname.Assign("A\nsection 7\rB");
    const auto read = exam::ParseTestStatus(exam::ComposeTestStatus(status));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->surname.View(), "A section 7 B");
    EXPECT_EQ(read->section, 2);
}

TEST(TestStatusFormat, RefusesWhatIsNotAWholeStatus) {
    const std::string whole(exam::ComposeTestStatus(SampleStatus()).View());
    TestStatus shorter = SampleStatus();
    shorter.surname.Assign("A");
    const std::string other(exam::ComposeTestStatus(shorter).View());
    // Every cut of the file, and every mix of two states' bytes at a point.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        EXPECT_FALSE(exam::ParseTestStatus(std::string_view(whole).substr(0, n)).has_value()) << n;
        const std::string mixed = other.substr(0, n) + whole.substr(n);
        if (mixed != other && mixed != whole) {
            EXPECT_FALSE(exam::ParseTestStatus(mixed).has_value()) << n;
        }
    }
    // Edited bytes with the check made right again, so that only the edit can
    // make them fail.
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string bytes = whole.substr(0, whole.find("check "));
        bytes.replace(bytes.find(from), from.size(), to);
        exam::Crc32 crc;
        crc.Add(bytes);
        bytes += "check " + std::to_string(crc.Value()) + "\nend\n";
        bytes.resize(exam::TestStatusSize, ' ');
        bytes.back() = '\n';
        return bytes;
    };
    ASSERT_TRUE(exam::ParseTestStatus(with("section 2", "section 2")).has_value());
    for (const auto& [from, to] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"exam-now 1", "exam-now 2"},
             {"section 2", "section 8"},
             {"section 2", "section 0"},
             {"question 3 10", "question 3 20"},   // not section 2's count
             {"question 3 10", "question 0 10"},
             {"question 3 10", "question 11 10"},
             {"question 3 10", "question 3"},
             {"left 719", "left 841"},
             {"left 719", "left -1"},
             {"limit 840", "limit 0"},
             {"updated 1767463321", "updated 1767463199"},
             {"started 1767463200", "started x"},
             {"class 9", "klass 9"},
             {"\nleft", "\nextra 1\nleft"},
         })
        EXPECT_FALSE(exam::ParseTestStatus(with(from, to)).has_value()) << from << " -> " << to;
    // The bytes after the lines, and the check itself.
    std::string padded = whole;
    padded[padded.size() - 2] = 'x';
    EXPECT_FALSE(exam::ParseTestStatus(padded).has_value());
    std::string checked = whole;
    checked[checked.find("check ") + 6] ^= 1;
    EXPECT_FALSE(exam::ParseTestStatus(checked).has_value());
}

// A write call that hangs until the test lets it go, as one to a share that
// stopped answering does; it counts the writes that reached it.
struct HeldWrites {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = true;
    int entered = 0;
};
HeldWrites held;

ssize_t HeldWrite(int fd, const void* bytes, std::size_t size, off_t offset) {
    {
        std::unique_lock lock(held.mutex);
        ++held.entered;
        held.changed.notify_all();
        held.changed.wait(lock, [] { return !held.holding; });
    }
    return ::pwrite(fd, bytes, size, offset);
}

void LetWritesGo() {
    const std::lock_guard lock(held.mutex);
    held.holding = false;
    held.changed.notify_all();
}

int WritesEntered() {
    const std::lock_guard lock(held.mutex);
    return held.entered;
}

// The status writers of this process, by their name, as /proc lists them.
std::vector<std::filesystem::path> Writers() {
    std::vector<std::filesystem::path> writers;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (test_support::ReadBytes(task.path() / "comm") == "exam-status\n") writers.push_back(task.path());
    return writers;
}

class TestStatusWriter : public ::testing::Test {
protected:
    void SetUp() override {
        exam::ResetExamClock();
        exam::ResetExamState();
        exam::Candidate.surname.Assign(tui::Cp866("Петров").view());
        exam::Candidate.className.Assign("7B");
        exam::QuestionCount = 10;
        exam::StartClock(15);
        pending_ = folder_.Path() / "ball.d";
        std::filesystem::create_directory(pending_);
        {
            const std::lock_guard lock(held.mutex);
            held.holding = true;
            held.entered = 0;
        }
    }

    void TearDown() override {
        LetWritesGo();
        exam::ResetTestStatus();
        exam::SetStatusWriteCall(nullptr);
        exam::ResetExamClock();
        // Every writer has ended: none is left behind for the next test.
        EXPECT_TRUE(test_support::WaitUntil([] { return Writers().empty(); }));
    }

    // Makes the status file and starts keeping it, as the program does.
    void Start() {
        const int folder = ::open(pending_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        const int fd = ::openat(folder, Name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(exam::StartTestStatus(folder, Name, fd, 2));
        ::close(folder);  // the writer keeps its own
    }

    std::optional<TestStatus> Read() const { return exam::ParseTestStatus(test_support::ReadBytes(pending_ / Name)); }
    bool FileThere() const { return std::filesystem::exists(pending_ / Name); }

    static constexpr const char* Name = "1767463200.M123456P4242R9f3a01bc.pc12.now";
    test_support::ScratchFolder folder_{"status"};
    std::filesystem::path pending_;
};

TEST_F(TestStatusWriter, WritesEachQuestionShownAndRemovesTheFileAfterTheCommit) {
    exam::SetStatusWriteCall(nullptr);
    Start();
    EXPECT_TRUE(exam::TestStatusKept());
    // The first question is next: its state is there before it is shown.
    ASSERT_TRUE(test_support::WaitUntil([&] { return Read() && Read()->question == 1; }));
    for (std::int16_t question = 2; question <= 4; ++question) {
        exam::NoteQuestionShown(question);
        ASSERT_TRUE(test_support::WaitUntil([&] { return Read() && Read()->question == question; })) << question;
    }
    const TestStatus status = *Read();
    EXPECT_EQ(status.surname.View(), tui::Cp866("Петров").view());
    EXPECT_EQ(status.className.View(), "7B");
    EXPECT_EQ(status.section, 2);
    EXPECT_EQ(status.questionCount, 10);
    EXPECT_EQ(status.limitSeconds, 840);
    EXPECT_LE(status.secondsLeft, 840);
    EXPECT_GE(status.secondsLeft, 800);
    EXPECT_GE(status.updatedAt, status.startedAt);
    exam::EndTestStatus();
    EXPECT_FALSE(exam::TestStatusKept());
    EXPECT_FALSE(FileThere());
    exam::NoteQuestionShown(5);  // nothing is kept any more
    EXPECT_FALSE(FileThere());
}

TEST_F(TestStatusWriter, TheTimeLeftFollowsTheExamClock) {
    Start();
    exam::SetStatusWriteCall(nullptr);
    LetWritesGo();
    exam::ExamClock.Minutes = 14;
    exam::ExamClock.Seconds = 30;
    exam::ExamClock.Ticks = 0;
    exam::NoteQuestionShown(9);
    ASSERT_TRUE(test_support::WaitUntil([&] { return Read() && Read()->question == 9; }));
    EXPECT_EQ(Read()->secondsLeft, 28);  // 30 counted seconds: 510 ticks
    exam::ExamClock.TimeUp = true;
    exam::NoteQuestionShown(10);
    ASSERT_TRUE(test_support::WaitUntil([&] { return Read() && Read()->question == 10; }));
    EXPECT_EQ(Read()->secondsLeft, 0);
}

TEST_F(TestStatusWriter, AHungWriteHoldsNothingUpAndOnlyTheLatestStateFollowsIt) {
    exam::SetStatusWriteCall(&HeldWrite);
    Start();
    exam::NoteQuestionShown(1);
    ASSERT_TRUE(test_support::WaitUntil([] { return WritesEntered() == 1; }));
    // The first write hangs; the program's line goes on through the test.
    for (std::int16_t question = 2; question <= 9; ++question) exam::NoteQuestionShown(question);
    EXPECT_EQ(WritesEntered(), 1);
    LetWritesGo();
    ASSERT_TRUE(test_support::WaitUntil([&] { return Read() && Read()->question == 9; }));
    EXPECT_EQ(WritesEntered(), 2);  // question 1, then 9: none of 2 to 8
}

TEST_F(TestStatusWriter, ACommitDuringAHungWriteLeavesTheRemovalToTheWriterAndDropsTheStateNotWritten) {
    exam::SetStatusWriteCall(&HeldWrite);
    Start();
    exam::NoteQuestionShown(1);
    ASSERT_TRUE(test_support::WaitUntil([] { return WritesEntered() == 1; }));
    exam::NoteQuestionShown(2);
    exam::EndTestStatus();  // returns with the write still hanging
    EXPECT_FALSE(exam::TestStatusKept());
    EXPECT_TRUE(FileThere());
    LetWritesGo();
    EXPECT_TRUE(test_support::WaitUntil([&] { return !FileThere(); }));
    EXPECT_TRUE(test_support::WaitUntil([] { return Writers().empty(); }));
    EXPECT_EQ(WritesEntered(), 1);
}

TEST_F(TestStatusWriter, TheWriterTakesNoSignal) {
    exam::SetStatusWriteCall(&HeldWrite);
    Start();
    exam::NoteQuestionShown(1);
    ASSERT_TRUE(test_support::WaitUntil([] { return WritesEntered() == 1; }));
    int writers = 0;
    for (const auto& task : Writers()) {
        std::ifstream status(task / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("SigBlk:")) {
                ++writers;
                // Every standard signal but the two no thread can block.
                const unsigned long long blocked = std::strtoull(line.c_str() + 7, nullptr, 16);
                for (int signal = 1; signal < 32; ++signal)
                    EXPECT_EQ((blocked >> (signal - 1)) & 1, signal == SIGKILL || signal == SIGSTOP ? 0U : 1U)
                        << signal << " " << line;
            }
    }
    EXPECT_EQ(writers, 1);
}

TEST_F(TestStatusWriter, TheProgramEndsWhileAWriteHangs) {
    // In a child, as the program: the write never returns, the program ends.
    const test_support::ChildEnd end = test_support::RunInChild([&](int) -> int {
        exam::SetStatusWriteCall(&HeldWrite);
        Start();
        exam::NoteQuestionShown(1);
        test_support::WaitUntil([] { return WritesEntered() == 1; });
        exam::NoteQuestionShown(2);
        ::_exit(7);  // as the program ends, through the back end
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 7);
    EXPECT_TRUE(FileThere());  // no result: a status left for the teacher to see
}

TEST_F(TestStatusWriter, NothingIsKeptWithoutAFolderAndTheFileIsClosed) {
    const int folder = ::open(pending_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = ::openat(folder, Name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(exam::StartTestStatus(-1, Name, fd, 2));  // no folder to keep
    EXPECT_FALSE(exam::TestStatusKept());
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed
    ::close(folder);
}

}  // namespace
