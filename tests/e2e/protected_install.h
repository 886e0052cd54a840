// The protected lab install for the root tests, as root sets it up and a
// student meets it: a group of its own, a teacher in it and a student
// outside it (a Classroom, made for the test and removed afterwards), exam
// setgid to the group, a lesson folder prepared by the teacher with
// exam-lesson, and the program run as the student in tmux. Needs root; the
// fixture skips its tests otherwise. Beside it, the ways a test reaches into
// a student's running program as root: its state, where its descriptors
// lead, and a signal sent the instant one of its system calls returns.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "base/cp866.h"
#include "tests/e2e/answer_key.h"
#include "tests/e2e/classroom.h"
#include "tests/e2e/exam_fixture.h"
#include "tests/support/system_call_tracer.h"

namespace e2e {

inline const fs::path LessonProgram = EXAM_LESSON_PATH;
inline const fs::path JournalProgram = EXAM_JOURNAL_TOOL_PATH;
inline const fs::path CheckProgram = EXAM_CHECK_TOOL_PATH;
constexpr int QuestionCount = 10;  // section 2

class ProtectedInstallTest : public ExamFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: it makes a group and two users";
        ExamFixture::SetUp();
        if (IsSkipped()) return;
        classroom_ = std::make_unique<Classroom>();
        ASSERT_TRUE(classroom_->Ready()) << "groupadd or useradd failed";
        // Everything the student runs or reads lies under the test's folder.
        fs::create_directories(Root() / "samples");
        for (const char* name : {"vopros2.txt", "vopros3.txt"}) fs::copy_file(SampleBanks / name, Root() / "samples" / name);
        Install(Root() / "setgid" / "exam", "root:" + classroom_->Group(), "2755");
        Install(Root() / "plain" / "exam", "root:root", "0755");
        // The build folder may be closed to other users: the tool goes beside the programs.
        fs::create_directories(Root() / "bin");
        fs::copy_file(LessonProgram, Root() / "bin" / "exam-lesson");
        fs::copy_file(JournalProgram, Root() / "bin" / "exam-journal");
        fs::copy_file(CheckProgram, Root() / "bin" / "exam-check");
        // The tools know the lab group by the setgid exam beside them.
        Install(Root() / "bin" / "exam", "root:" + classroom_->Group(), "2755");
        fs::create_directories(Root() / "school");
        ::chown((Root() / "school").c_str(), classroom_->Teacher().uid, classroom_->Teacher().gid);
        ASSERT_NO_FATAL_FAILURE(MakeLesson("lesson", {"vopros2.txt", "vopros3.txt"}));
    }

    fs::path Root() const { return Work().parent_path(); }
    fs::path School() const { return Root() / "school"; }
    fs::path Lesson() const { return School() / "lesson"; }

    // A lesson folder of the teacher's under the school, made as the guide
    // shows, with copies of the samples `files`.
    void MakeLesson(const std::string& name, std::initializer_list<const char*> files = {"vopros2.txt"}) const {
        std::string command = ShellQuoted((Root() / "bin" / "exam-lesson").string()) + " --group " +
                              classroom_->Group() + " " + ShellQuoted((School() / name).string());
        for (const char* file : files) command += " " + ShellQuoted((Root() / "samples" / file).string());
        std::string said;
        ASSERT_EQ(Classroom::As(classroom_->Teacher(), command, &said), 0) << said;
    }

    // Every lesson's journal, by its folder's name.
    std::map<std::string, std::string> Journals() const {
        std::map<std::string, std::string> journals;
        for (const auto& entry : fs::directory_iterator(School()))
            if (fs::exists(entry.path() / "ball.txt"))
                journals[entry.path().filename().string()] = ReadBytes(entry.path() / "ball.txt");
        return journals;
    }

    static void Install(const fs::path& program, const std::string& owner, const std::string& mode) {
        fs::create_directories(program.parent_path());
        fs::copy_file(ProgramPath, program);
        RunShell("chown " + owner + " " + ShellQuoted(program.string()) + " && chmod " + mode + " " +
                 ShellQuoted(program.string()));
    }

    // A script that becomes `program` run as the student: the process id the
    // harness records stays the program's.
    fs::path AsStudent(const fs::path& program) const { return AsStudent(program, classroom_->Student()); }
    // `options` go before the program on setpriv's line: setpriv's own
    // (with `--no-new-privs` the system does not apply the setgid bit, as
    // under a debugger), then a command that runs the program, such as
    // prlimit with its limits.
    fs::path AsStudent(const fs::path& program, const Account& student, const std::string& options = "") const {
        const fs::path launcher = Root() / ("as-" + student.name + "-" + program.parent_path().filename().string() +
                                            (options.empty() ? "" : "-limited"));
        WriteBytes(launcher, "#!/bin/sh\nexec setpriv --reuid=" + std::to_string(student.uid) + " --regid=" +
                                 std::to_string(student.gid) + " --init-groups " + options + " " +
                                 ShellQuoted(program.string()) + "\n");
        fs::permissions(launcher, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                                      fs::perms::group_exec | fs::perms::others_exec);
        return launcher;
    }

    // A seat of the student's in `folder`, with the program `program`; each
    // seat keeps its records apart.
    ExamSeat& StudentSeat(const fs::path& program, const fs::path& folder) {
        seat_.reset();
        seat_ = std::make_unique<ExamSeat>(AsStudent(program), folder, Records() / std::to_string(++seats_),
                                           Hand::Mouse);
        EXPECT_TRUE(seat_->Run().Started()) << "tmux did not start a session";
        return *seat_;
    }

    // A seat of `who` running the setgid program in `lesson`, identified as
    // `surname` of `className`, section 2 chosen; its records apart from
    // every other seat's; `launcher` goes before the program as AsStudent's
    // options. The seat ends before the classroom goes when the test holds it.
    std::unique_ptr<ExamSeat> SeatInSectionTwo(const Account& who, const fs::path& lesson, const std::string& surname,
                                               const std::string& className = "7а", const std::string& launcher = "") {
        auto seat = std::make_unique<ExamSeat>(AsStudent(Root() / "setgid" / "exam", who, launcher), lesson,
                                               Records() / std::to_string(++seats_), Hand::Mouse);
        EXPECT_TRUE(seat->Run().Started()) << "tmux did not start a session";
        EXPECT_TRUE(seat->Identify(surname, className));
        seat->Press(SectionButton(2));
        return seat;
    }

    // Answers all ten questions right, checking `atQuestion` at the first.
    template <typename Check>
    void AnswerAllRight(ExamSeat& seat, const fs::path& bankFile, Check atQuestion) {
        const auto bank = ReadQuestionBank(bankFile, QuestionCount);
        ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));
        for (int number = 1; number <= QuestionCount; ++number) {
            SCOPED_TRACE("question " + std::to_string(number));
            ASSERT_TRUE(seat.WaitForQuestion(number, QuestionCount));
            if (number == 1) atQuestion();
            const auto found = FindQuestion(bank, ShownQuestionLines(seat.Screen()));
            ASSERT_TRUE(found) << seat.Screen();
            seat.Press(AnswerButton(bank[*found].rightAnswer));
            ASSERT_TRUE(seat.WaitForConfirmation(bank[*found].rightAnswer));
            seat.Press(YesButton);
        }
        ASSERT_TRUE(seat.WaitForResult());
    }

    void Leave(ExamSeat& seat) {
        seat.Pane().SendKey("Q");
        seat.Pane().SendKey("Q");
        ASSERT_TRUE(seat.Run().WaitForEnd());
    }

    // Takes `seats`, each at the first question of section 2 of the
    // samples, side by side through all ten questions (a question for each
    // in turn): the right answer, or a wrong one each time at the seat
    // `answeringWrong`, up to the confirmation of the last answer, which is
    // left on the screen; the test says "Да" to it for each seat when it will.
    void AnswerUpToTheLastConfirmation(std::initializer_list<ExamSeat*> seats,
                                       const ExamSeat* answeringWrong = nullptr) const {
        const auto bank = ReadQuestionBank(Root() / "samples" / "vopros2.txt", QuestionCount);
        ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));
        for (int number = 1; number <= QuestionCount; ++number)
            for (ExamSeat* seat : seats) {
                SCOPED_TRACE("question " + std::to_string(number));
                ASSERT_TRUE(seat->WaitForQuestion(number, QuestionCount));
                const auto found = FindQuestion(bank, ShownQuestionLines(seat->Screen()));
                ASSERT_TRUE(found) << seat->Screen();
                const int rightAnswer = bank[*found].rightAnswer;
                const int answer = seat == answeringWrong ? rightAnswer % 5 + 1 : rightAnswer;
                seat->Press(AnswerButton(answer));
                ASSERT_TRUE(seat->WaitForConfirmation(answer));
                if (number < QuestionCount) seat->Press(YesButton);
            }
    }

    // The student, Иванов of 7а, takes section 2 of the lesson through the
    // setgid program, answers every question right and leaves with status
    // 0; seat_ holds the ended run.
    void TakeSectionTwoAllRightAndLeave() {
        ExamSeat& seat = StudentSeat(Root() / "setgid" / "exam", Lesson());
        ASSERT_TRUE(seat.Identify("Иванов", "7а"));
        seat.Press(SectionButton(2));
        ASSERT_NO_FATAL_FAILURE(AnswerAllRight(seat, Root() / "samples" / "vopros2.txt", [] {}));
        ASSERT_NO_FATAL_FAILURE(Leave(seat));
        EXPECT_EQ(seat.Run().Status(), 0);
    }

    std::unique_ptr<Classroom> classroom_;
    std::unique_ptr<ExamSeat> seat_;  // ended before the classroom goes
    int seats_ = 0;
};

// The journal lines of the side-by-side seats of 7а that answer section 2
// all right (SeatInSectionTwo, AnswerUpToTheLastConfirmation).
inline constexpr auto PetrovAllRight = tui::Cp866("              Петров      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
inline constexpr auto SidorovAllRight = tui::Cp866("             Сидоров      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
inline constexpr auto IvanovAllRight = tui::Cp866("              Иванов      7а  тема: 2  правильно  10 ,,балл: 5\r\n");

// The state letter of a process (R, S, T for stopped ...), or 0 when it is gone.
char ProcessState(pid_t pid);

// Where a descriptor of process `pid` leads, from /proc.
std::string DescriptorPath(pid_t pid, std::uint64_t fd);

// A system call of a student's program that a test acts at: seen at its
// return, with the arguments of its entry.
using CallPick = std::function<bool(pid_t pid, const test_support::SystemCall& call)>;

// Says "Да" to the confirmation of the last answer at `seat`, its program
// followed as root traces it (a student cannot, but what the signal does is
// the same): `signal` goes to the program the instant the first call that
// `picked` takes returns, and it is let go, so that SIGKILL ends it before
// its next step and SIGSTOP stops it there (waited for). Fails, with the
// program killed, where it never comes to such a call.
::testing::AssertionResult ConfirmAndSignalAfter(ExamSeat& seat, int signal, const CallPick& picked);

// A flock() that took a lock: where a student who watches /proc/locks
// stops their own program.
bool TookALock(pid_t pid, const test_support::SystemCall& call);

}  // namespace e2e
