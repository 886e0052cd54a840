// The teacher's view of the lesson with the real programs: seats at
// different questions, one killed, one finished, as exam-journal --now shows
// them; --now --watch in a pane of its own following a seat to its next
// question and giving the terminal back; and a share whose status writes
// never return, which must leave the test's screens and its end as they are.
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lesson_name_match.h"
#include "core/test_status_format.h"
#include "tests/e2e/answer_key.h"
#include "tests/e2e/exam_fixture.h"
#include "tests/support/child_process.h"
#include "base/cp866.h"

namespace e2e {
namespace {

constexpr int QuestionCount = 10;  // section 2
const fs::path JournalTool = EXAM_JOURNAL_TOOL_PATH;

class LessonNowTest : public ExamFixture {
protected:
    void SetUp() override {
        ExamFixture::SetUp();
        if (IsSkipped()) return;
        CopySamples({"vopros2.txt", "ball.txt"});
        ASSERT_TRUE(WriteBytes(Work() / exam::AnswersName, ""));
        bank_ = ReadQuestionBank(Work() / "vopros2.txt", QuestionCount);
        ASSERT_EQ(bank_.size(), static_cast<std::size_t>(QuestionCount));
    }

    // A seat of its own in the work folder, at the section buttons.
    ExamSeat& Seat(const std::string& surname, const std::string& className) {
        seats_.push_back(std::make_unique<ExamSeat>(ProgramPath, Work(), Records() / surname));
        ExamSeat& seat = *seats_.back();
        EXPECT_TRUE(seat.Run().Started());
        EXPECT_TRUE(seat.Identify(surname, className));
        seat.Press(SectionButton(2));
        return seat;
    }

    // Answers the questions from `from` (on the screen now) to the one
    // before `number` right, and waits for that one (for the result screen
    // when `number` is past the last).
    void AnswerUpTo(ExamSeat& seat, int number, int from = 1) {
        for (int n = from; n < number; ++n) {
            ASSERT_TRUE(seat.WaitForQuestion(n, QuestionCount));
            const auto found = FindQuestion(bank_, ShownQuestionLines(seat.Screen()));
            ASSERT_TRUE(found) << seat.Screen();
            const int right = bank_[*found].rightAnswer;
            seat.Press(AnswerButton(right));
            ASSERT_TRUE(seat.WaitForConfirmation(right));
            seat.Press(YesButton);
        }
        if (number <= QuestionCount)
            ASSERT_TRUE(seat.WaitForQuestion(number, QuestionCount));
        else
            ASSERT_TRUE(seat.WaitForResult());
    }

    test_support::ToolRun Now(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--now"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(Work().string());
        return test_support::RunTool(JournalTool, args);
    }

    // Polls --now until its output holds every one of `parts`.
    ::testing::AssertionResult NowShows(const std::vector<std::string>& parts, std::vector<std::string> more = {}) {
        std::string out;
        const bool shown = WaitUntil([&] {
            out = Now(more).out;
            for (const std::string& part : parts)
                if (out.find(part) == std::string::npos) return false;
            return true;
        });
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "exam-journal --now shows:\n" << out;
    }

    // The status files of the pending folder.
    std::vector<fs::path> StatusFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Work() / exam::PendingFolderName))
            if (entry.path().extension() == ".now") files.push_back(entry.path());
        return files;
    }

    // Moves the start of `surname`'s test `seconds` back, as if that long
    // had passed since (the time limit of ten questions is 14 minutes).
    bool StartedEarlier(std::string_view surname, std::int64_t seconds) const {
        for (const fs::path& file : StatusFiles()) {
            auto status = exam::ParseTestStatus(ReadBytes(file));
            if (!status || status->surname.View() != surname) continue;
            status->startedAt -= seconds;
            status->updatedAt -= seconds;
            return WriteBytes(file, exam::ComposeTestStatus(*status).View());
        }
        return false;
    }

    std::vector<BankQuestion> bank_;
    std::vector<std::unique_ptr<ExamSeat>> seats_;
};

// The counts and a row for each: three in progress at questions 3, 1 and 2,
// one killed at question 2 and left until its time ran out, one finished.
TEST_F(LessonNowTest, ShowsEachSeatAsItStandsWithTheCounts) {
    ExamSeat& ivanov = Seat("Иванов", "9А");
    ExamSeat& petrov = Seat("Петров", "9А");
    ExamSeat& sidorov = Seat("Сидоров", "9Б");
    ExamSeat& kozlov = Seat("Козлов", "9А");
    ExamSeat& orlov = Seat("Орлов", "9А");
    AnswerUpTo(ivanov, 3);
    AnswerUpTo(petrov, 1);
    AnswerUpTo(sidorov, 2);
    AnswerUpTo(kozlov, 2);
    AnswerUpTo(orlov, QuestionCount + 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NowShows({"2 из 10"}));  // Козлов's state is written
    ASSERT_TRUE(kozlov.Run().Signal(SIGKILL));
    ASSERT_TRUE(kozlov.Run().WaitForEnd());
    ASSERT_TRUE(StartedEarlier(tui::Cp866("Козлов").view(), 15 * 60));

    EXPECT_TRUE(NowShows({"Идут: 3   Закончили сегодня: 1   Прерваны: 1\n"}));
    const std::string out = Now().out;
    const auto row = [&](std::string_view surname) {
        const std::size_t at = out.find(std::string(surname) + " ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_NE(row("Иванов").find("9А          2  ███░░░░░░░ 3 из 10"), std::string::npos) << out;
    EXPECT_NE(row("Петров").find("█░░░░░░░░░ 1 из 10"), std::string::npos) << out;
    EXPECT_NE(row("Сидоров").find("9Б          2  ██░░░░░░░░ 2 из 10"), std::string::npos) << out;
    EXPECT_NE(row("Орлов").find("9А          2       5  10 из 10"), std::string::npos) << out;
    EXPECT_NE(row("Орлов").find("нет"), std::string::npos) << out;  // in time
    EXPECT_NE(row("Козлов").find("██░░░░░░░░ 2 из 10"), std::string::npos) << out;
    EXPECT_LT(out.find("Козлов"), out.size());
    EXPECT_GT(out.find("Козлов"), out.find("Прерваны (1)")) << out;
    EXPECT_GT(out.find("Орлов"), out.find("Закончили сегодня (1)")) << out;
    EXPECT_EQ(StatusFiles().size(), 4U);  // Орлов's went with his result

    EXPECT_TRUE(NowShows({"Идут: 1   Закончили сегодня: 0   Прерваны: 0\n", "Сидоров"}, {"--class", "9б"}));
    orlov.Pane().SendKey("Q", 2);
    EXPECT_TRUE(orlov.Run().WaitForEnd());
}

// The view in a pane of its own follows a seat to its next question, and
// Ctrl+C gives the pane back as it was.
TEST_F(LessonNowTest, TheWatchFollowsASeatToItsNextQuestion) {
    ExamSeat& seat = Seat("Иванов", "9А");
    AnswerUpTo(seat, 1);
    if (HasFatalFailure()) return;
    TmuxSession watch(Work(), ShellQuoted(JournalTool.string()) + " --now --watch; echo ended $?; sleep 60", 100, 30);
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(watch.WaitForText("1 из 10"));
    EXPECT_EQ(watch.Display("#{alternate_on} #{cursor_flag}"), "1 0");
    AnswerUpTo(seat, 2, 1);
    EXPECT_TRUE(watch.WaitForText("2 из 10", 5s));
    EXPECT_TRUE(watch.WaitForTextGone("1 из 10"));
    watch.SendKey("C-c");
    EXPECT_TRUE(watch.WaitForText("ended 0"));
    EXPECT_EQ(watch.Display("#{alternate_on} #{cursor_flag}"), "0 1");

    // Ended by a signal from elsewhere, it gives the terminal back as well.
    const fs::path pidFile = Records() / "watch.pid";
    TmuxSession again(Work(),
                      "sh -c " +
                          ShellQuoted("echo $$ >" + ShellQuoted(pidFile.string()) + "; exec " +
                                      ShellQuoted(JournalTool.string()) + " --now --watch") +
                          "; echo ended $?; sleep 60",
                      100, 30);
    ASSERT_TRUE(again.WaitForText("2 из 10"));
    const pid_t pid = std::stoi(ReadBytes(pidFile));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(again.WaitForText("ended 0"));
    EXPECT_EQ(again.Display("#{alternate_on} #{cursor_flag}"), "0 1");
}

#ifdef EXAM_STALLED_SHARE_PATH
// The lesson on a share whose status writes never return: the whole test
// goes as ever, its result is recorded and the program ends at once.
TEST_F(LessonNowTest, AShareThatNeverAnswersLeavesTheTestAsItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a FUSE file system needs root";
    const fs::path source = Work().parent_path() / "share";
    const fs::path stalled = Work().parent_path() / "stalled";
    fs::rename(Work(), source);
    fs::create_directory(Work());
    const pid_t server = test_support::StartChild([&] {
        ::execl(EXAM_STALLED_SHARE_PATH, EXAM_STALLED_SHARE_PATH, source.c_str(), Work().c_str(), stalled.c_str(),
                static_cast<char*>(nullptr));
        return 127;
    });
    ASSERT_GT(server, 0);
    struct Unmount {
        pid_t server;
        fs::path mount;
        ~Unmount() {
            ::kill(server, SIGKILL);
            test_support::WaitForChild(server);
            ::umount2(mount.c_str(), MNT_DETACH);
        }
    } unmount{server, Work()};
    if (!WaitUntil([&] { return fs::exists(Work() / "vopros2.txt"); }, 5s)) GTEST_SKIP() << "FUSE cannot be mounted here";

    ExamSeat& seat = Seat("Иванов", "9А");
    AnswerUpTo(seat, 2);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(stalled); })) << "no status write reached the share";
    AnswerUpTo(seat, QuestionCount + 1, 2);
    if (HasFatalFailure()) return;
    seat.Pane().SendKey("Q", 2);
    ASSERT_TRUE(seat.Run().WaitForEnd(3s));
    EXPECT_EQ(seat.Run().Status(), 0);
    EXPECT_EQ(seat.Run().StandardError(), "");
    EXPECT_TRUE(seat.Run().TerminalRestored());
    constexpr auto Line = tui::Cp866("              Иванов      9А  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(source / "ball.txt"), std::string(Line.view()));
}
#endif

}  // namespace
}  // namespace e2e
