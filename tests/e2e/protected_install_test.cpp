// The protected lab install, as root sets it up and a student meets it: a
// group of its own, a teacher in it and a student outside it (a Classroom,
// made for the test and removed afterwards), exam setgid to the group, a lesson folder
// prepared by the teacher with exam-lesson, and the program run as the
// student in tmux. Needs root; skipped otherwise.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/ptrace.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/e2e/answer_key.h"
#include "tests/e2e/protected_install.h"
#include "tests/support/teacher_merge.h"
#include "tests/support/child_process.h"
#include "tests/support/system_call_tracer.h"
#include "base/cp866.h"

namespace e2e {
namespace {

std::string StatusLine(pid_t pid, std::string_view field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field)) return line;
    return {};
}

std::string GidLine(gid_t real, gid_t effective, gid_t saved, gid_t fs) {
    std::ostringstream line;
    line << "Gid:\t" << real << "\t" << effective << "\t" << saved << "\t" << fs;
    return line.str();
}

// What the student gets when reaching into the running program from outside:
// the errno of opening /proc/PID/mem and of ptrace attach (0 when one worked).
struct Reach {
    int memory = -1;
    int ptrace = -1;
};

enum class Attempt { MemoryAndPtrace, MemoryOnly };

Reach ReachAs(const Account& user, pid_t pid, Attempt attempt = Attempt::MemoryAndPtrace) {
    const test_support::ChildEnd end = test_support::RunInChild([&](int out) {
        Reach reach;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
            ::setresuid(user.uid, user.uid, user.uid) == 0) {
            const std::string mem = "/proc/" + std::to_string(pid) + "/mem";
            const int fd = ::open(mem.c_str(), O_RDONLY);
            reach.memory = fd >= 0 ? 0 : errno;
            if (fd >= 0) ::close(fd);
            if (attempt == Attempt::MemoryAndPtrace) {
                const long attached = ::ptrace(PTRACE_ATTACH, pid, nullptr, nullptr);
                reach.ptrace = attached == 0 ? 0 : errno;
                // An attach that worked stopped the program: let it go on.
                if (attached == 0) {
                    ::waitpid(pid, nullptr, __WALL);
                    ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
                }
            }
        }
        [[maybe_unused]] const ssize_t n = ::write(out, &reach, sizeof reach);
        return 0;
    });
    Reach reach;
    if (end.written.size() == sizeof reach) std::memcpy(&reach, end.written.data(), sizeof reach);
    return reach;
}

bool PtraceRestrictedBySystem() {
    std::ifstream in("/proc/sys/kernel/yama/ptrace_scope");
    int scope = 0;
    return (in >> scope) && scope != 0;
}

TEST_F(ProtectedInstallTest, StudentCanNeitherReadTheQuestionsNorTouchTheJournal) {
    const Account& student = classroom_->Student();
    const std::string questions = ShellQuoted((Lesson() / "vopros2.txt").string());
    const std::string journal = ShellQuoted((Lesson() / "ball.txt").string());
    EXPECT_NE(Classroom::As(student, "cat " + questions), 0) << "the student read the answers";
    EXPECT_NE(Classroom::As(student, "cat " + journal), 0) << "the student read the journal";
    EXPECT_NE(Classroom::As(student, "echo forged >> " + journal), 0) << "the student wrote the journal";
    EXPECT_NE(Classroom::As(student, "ls " + ShellQuoted(Lesson().string())), 0) << "the folder is 2751";
    EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), "");
    // The teacher, in the group, reads both; the files are the lesson's.
    EXPECT_EQ(Classroom::As(classroom_->Teacher(), "cat " + questions + " " + journal + " >/dev/null"), 0);
    struct stat info {};
    ASSERT_EQ(::stat((Lesson() / "vopros2.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    EXPECT_EQ(info.st_gid, classroom_->Gid());
    ASSERT_EQ(::stat((Lesson() / "ball.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0660U);
    ASSERT_EQ(::stat(Lesson().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 02751U);
    EXPECT_EQ(info.st_gid, classroom_->Gid());
}

// A whole test through the setgid program: its group only as the saved one
// while a question is shown, nothing of it after the result; its memory out
// of the student's reach; and its line in the journal, whole.
TEST_F(ProtectedInstallTest, StudentsWholeExamAppendsItsLineAndTheGroupIsGoneAfterIt) {
    WriteBytes(Root() / "earlier", std::string(tui::Cp866("             Сидоров      9в  тема: 1  правильно  17 ,,балл: 5\r\n").view()));
    RunShell("cat " + ShellQuoted((Root() / "earlier").string()) + " >> " + ShellQuoted((Lesson() / "ball.txt").string()));
    const std::string before = ReadBytes(Lesson() / "ball.txt");
    const Account& student = classroom_->Student();
    const gid_t own = student.gid, lab = classroom_->Gid();

    ExamSeat& seat = StudentSeat(Root() / "setgid" / "exam", Lesson());
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    const auto pid = seat.Run().Pid();
    ASSERT_TRUE(pid);
    AnswerAllRight(seat, Root() / "samples" / "vopros2.txt", [&] {
        EXPECT_EQ(StatusLine(*pid, "Gid:"), GidLine(own, own, lab, own)) << "the lab group is only the saved one";
        const Reach reach = ReachAs(student, *pid);
        EXPECT_NE(reach.memory, 0) << "the student opened /proc/PID/mem";
        EXPECT_NE(reach.ptrace, 0) << "the student attached with ptrace";
        EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), before) << "no line before the test is over";
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(StatusLine(*pid, "Gid:"), GidLine(own, own, own, own)) << "the group is given up for good";
    EXPECT_NE(ReachAs(student, *pid).memory, 0) << "still not dumpable after the group is gone";
    Leave(seat);
    if (HasFatalFailure()) return;
    EXPECT_EQ(seat.Run().Status(), 0);
    EXPECT_EQ(seat.Run().StandardError(), "");
    EXPECT_TRUE(seat.Run().TerminalRestored());
    constexpr auto Line = tui::Cp866("              Иванов      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), before + std::string(Line.view()));
    // Nothing of the test is left in ball.d: its result merged, its running
    // status gone with the group, so the teacher's view and the archive never
    // take a finished test for one still running or abandoned.
    for (const auto& entry : std::filesystem::directory_iterator(Lesson() / "ball.d"))
        EXPECT_TRUE(entry.path().filename() == "merge" || entry.path().filename() == "merge.new") << entry.path();
}

// The answers record in a protected lesson: a lesson file like the journal.
// The student's line goes in through the group, the student cannot read
// it; one not of the group is refused, and the result is recorded all the
// same: both its lines wait in ball.d until the record is the lesson's.
TEST_F(ProtectedInstallTest, StudentsAnswersGoIntoTheLessonsRecordOnlyThroughTheGroup) {
    const Account& student = classroom_->Student();
    const std::string record = ShellQuoted((Lesson() / "otvety.txt").string());
    // The folder's group passes to the new file (the folder is setgid).
    ASSERT_EQ(Classroom::As(classroom_->Teacher(), "touch " + record + " && chmod 660 " + record), 0);
    struct stat info {};
    ASSERT_EQ(::stat((Lesson() / "otvety.txt").c_str(), &info), 0);
    ASSERT_EQ(info.st_gid, classroom_->Gid());
    constexpr auto Line = tui::Cp866("              Иванов      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
    const std::string head = std::string(Line.view()).substr(0, 36);  // surname, class and "  тема: 2"
    for (const bool ofTheGroup : {true, false}) {
        SCOPED_TRACE(ofTheGroup ? "the record of the lesson's group" : "a record of another group, open to all");
        if (!ofTheGroup) {
            // Open to all to write, so that the open succeeds and the file is looked at.
            ASSERT_EQ(::chown((Lesson() / "otvety.txt").c_str(), static_cast<uid_t>(-1), classroom_->Teacher().gid), 0);
            ASSERT_EQ(::chmod((Lesson() / "otvety.txt").c_str(), 0666), 0);
        }
        const std::string journalBefore = ReadBytes(Lesson() / "ball.txt");
        const std::string recordBefore = ReadBytes(Lesson() / "otvety.txt");
        ASSERT_NO_FATAL_FAILURE(TakeSectionTwoAllRightAndLeave());
        ExamSeat& seat = *seat_;
        EXPECT_EQ(seat.Run().StandardOutput(), "");
        const std::string after = ReadBytes(Lesson() / "otvety.txt");
        if (ofTheGroup) {
            EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), journalBefore + std::string(Line.view()));
            EXPECT_EQ(seat.Run().StandardError(), "");
            ASSERT_GT(after.size(), 21 + head.size());
            EXPECT_EQ(after.substr(21, head.size()), head) << after;
            EXPECT_EQ(after.find(std::string(tui::Cp866(":1-").view())), std::string::npos) << "all answers right";
            EXPECT_NE(Classroom::As(student, "cat " + record), 0) << "the student read the record";
        } else {
            EXPECT_EQ(after, recordBefore);
            EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), journalBefore) << "the journal's line went in without its answers";
            EXPECT_EQ(test_support::PendingResults(Lesson()), 1);
            EXPECT_EQ(seat.Run().StandardError(), "");
        }
    }
}

struct PrivateFolderCase {
    const char* name;
    bool ownQuestions;  // the student's own vopros2.txt, or a link to the lesson's
    bool ownJournal;    // the student's own ball.txt, or a link to the lesson's
};

// The brute-force path: the lesson's questions linked into a folder of the
// student's with a journal of the student's, to retake the test until the
// counts give the answers away. And the forger's: questions of the student's
// own making with a link to the real journal. Both stop with 5 at the first
// open: the folder is no lesson folder, and no file of it is opened.
TEST_F(ProtectedInstallTest, PrivateFolderWithLinksIsRefusedAndTheJournalStaysAsItWas) {
    const std::string group = classroom_->Group();
    const std::vector<PrivateFolderCase> cases = {
        {"LinkedQuestionsOwnJournal", false, true},
        {"OwnQuestionsLinkedJournal", true, false},
    };
    const Account& student = classroom_->Student();
    for (const PrivateFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path mine = Root() / (std::string("mine-") + c.name);
        fs::create_directories(mine);
        if (c.ownQuestions)
            fs::copy_file(Root() / "samples" / "vopros2.txt", mine / "vopros2.txt");
        else
            fs::create_symlink(Lesson() / "vopros2.txt", mine / "vopros2.txt");
        if (c.ownJournal)
            WriteBytes(mine / "ball.txt", "");
        else
            fs::create_symlink(Lesson() / "ball.txt", mine / "ball.txt");
        // -h: the links themselves, never the lesson's files they point to.
        RunShell("chown -hR " + student.name + ": " + ShellQuoted(mine.string()));
        const std::string journalBefore = ReadBytes(Lesson() / "ball.txt");

        ExamSeat& seat = StudentSeat(Root() / "setgid" / "exam", mine);
        ASSERT_TRUE(seat.Identify("Иванов", "7а"));
        seat.Press(SectionButton(2));
        ASSERT_TRUE(seat.Run().WaitForEnd());
        EXPECT_EQ(seat.Run().Status(), 5);
        EXPECT_EQ(seat.Run().StandardOutput(), "Runtime error 005 at 0001:0010!\n");
        EXPECT_NE(seat.Run().StandardError().find("текущая папка не принадлежит группе " + group), std::string::npos)
            << seat.Run().StandardError();
        EXPECT_NE(seat.Run().StandardError().find("не папка урока"), std::string::npos) << seat.Run().StandardError();
        // The advice keeps the lesson closed: no file opened to all, no group of students.
        for (const char* unsafe : {"chmod a+r", "группе учеников"})
            EXPECT_EQ(seat.Run().StandardError().find(unsafe), std::string::npos) << seat.Run().StandardError();
        EXPECT_TRUE(seat.Run().TerminalRestored());
        EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), journalBefore);
        if (c.ownJournal) {
            EXPECT_EQ(ReadBytes(mine / "ball.txt"), "");
        }
    }
}

// A student's attack on the lessons of the room through a folder of the
// student's own: the names the program opens are links into the teachers'
// lesson folders (students may pass through them, not list or read them).
// Each would work if the program took any file of the lab group wherever it
// lay; the lesson is the folder the program starts in, and a folder of the
// student's is none, so each ends with error 5 before a file is opened, and
// no lesson's journal changes.
struct LinkAttack {
    const char* name;
    int section;
    std::vector<std::pair<std::string, std::string>> links;  // name in the student's folder -> "lesson/file"
    std::vector<std::string> flipped;  // ball.txt flipped between these targets while the test runs
};

void PrintTo(const LinkAttack& attack, std::ostream* out) { *out << attack.name; }

class LinkAttackTest : public ProtectedInstallTest, public ::testing::WithParamInterface<LinkAttack> {};

TEST_P(LinkAttackTest, IsRefusedBeforeAnyFileIsOpened) {
    const LinkAttack& attack = GetParam();
    // Lesson B's journal (and 9c's) holds what ten tests with the surname
    // "#1-abcdefghijklmnopqrs" leave there: every line begins "#1", which
    // read as a question file ends a question whose right answer is 1.
    ASSERT_NO_FATAL_FAILURE(MakeLesson("lessonB"));
    ASSERT_NO_FATAL_FAILURE(MakeLesson("9c"));
    std::string forged;
    for (int n = 0; n < QuestionCount; ++n)
        forged += std::string(tui::Cp866("#1-abcdefghijklmnopqrs      7а  тема: 2  правильно   0 ,,балл: 2\r\n").view());
    for (const char* lesson : {"lessonB", "9c"})
        RunShell("printf %s " + ShellQuoted(forged) + " >> " + ShellQuoted((School() / lesson / "ball.txt").string()));

    const fs::path mine = Root() / "mine";
    fs::create_directories(mine);
    for (const auto& [name, target] : attack.links) fs::create_symlink(School() / target, mine / name);
    RunShell("chown -hR " + classroom_->Student().name + ": " + ShellQuoted(mine.string()));
    const std::map<std::string, std::string> journalsBefore = Journals();

    std::atomic<bool> flipping = !attack.flipped.empty();
    std::thread flipper([&] {
        for (std::size_t n = 0; flipping; ++n) {
            const fs::path next = mine / "ball.next";
            std::error_code ignored;
            fs::remove(next, ignored);
            fs::create_symlink(School() / attack.flipped[n % attack.flipped.size()], next, ignored);
            fs::rename(next, mine / "ball.txt", ignored);
        }
    });
    ExamSeat& seat = StudentSeat(Root() / "setgid" / "exam", mine);
    const bool identified = seat.Identify("Forger", "7а");
    if (identified) seat.Press(SectionButton(attack.section));
    const bool ended = identified && seat.Run().WaitForEnd();
    flipping = false;
    flipper.join();
    ASSERT_TRUE(ended) << "the test started:\n" << seat.Pane().Capture();
    EXPECT_EQ(seat.Run().Status(), 5);
    EXPECT_EQ(seat.Run().StandardOutput(), "Runtime error 005 at 0001:0010!\n");
    EXPECT_NE(seat.Run().StandardError().find("не папка урока"), std::string::npos) << seat.Run().StandardError();
    EXPECT_TRUE(seat.Run().TerminalRestored());
    EXPECT_EQ(Journals(), journalsBefore) << "a lesson's journal changed";
}

INSTANTIATE_TEST_SUITE_P(
    ThroughAFolderOfTheStudents, LinkAttackTest,
    ::testing::Values(
        // A grade 5 without one answer known: lesson B's journal as the
        // questions, lesson A's journal to take the grade.
        LinkAttack{"JournalAsQuestionsForAGradeFive", 2,
                   {{"vopros2.txt", "lessonB/ball.txt"}, {"ball.txt", "lesson/ball.txt"}}, {}},
        // Classmates' grades on the question screen: a journal as the questions.
        LinkAttack{"JournalShownAsQuestions", 2, {{"vopros2.txt", "lesson/ball.txt"}, {"ball.txt", "lesson/ball.txt"}}, {}},
        // The right answers found by retakes recorded in another lesson's
        // journal: the count of right answers is an oracle.
        LinkAttack{"QuestionsOfOneLessonJournalOfAnother", 2,
                   {{"vopros2.txt", "lesson/vopros2.txt"}, {"ball.txt", "lessonB/ball.txt"}}, {}},
        // One section's questions recorded as another's.
        LinkAttack{"QuestionsOfAnotherSection", 3, {{"vopros3.txt", "9c/vopros2.txt"}, {"ball.txt", "9c/ball.txt"}}, {}},
        // One test recorded twice: ball.txt flipped between two journals at
        // the end, so that the journal seems saved over and gets the line again.
        LinkAttack{"JournalLinkFlippedAtTheEnd", 2,
                   {{"vopros2.txt", "lesson/vopros2.txt"}, {"ball.txt", "lesson/ball.txt"}},
                   {"lesson/ball.txt", "lessonB/ball.txt"}}),
    [](const ::testing::TestParamInfo<LinkAttack>& info) { return std::string(info.param.name); });

// Folders and files a student could not have made, but which the program
// still does not take as a lesson: each stops with error 5 and its reason,
// and the journal does not change.
struct LessonFolderCase {
    const char* name;
    std::string prepare;  // a shell command run as root in the lesson folder; @ the student's name
    std::string place;    // the report's place
    std::string reason;   // in the line on standard error
    int status = 5;       // the error number
};

void PrintTo(const LessonFolderCase& c, std::ostream* out) { *out << c.name; }

class LessonFolderTest : public ProtectedInstallTest, public ::testing::WithParamInterface<LessonFolderCase> {};

TEST_P(LessonFolderTest, OnlyALessonFolderAndItsOwnFilesAreTaken) {
    const LessonFolderCase& c = GetParam();
    std::string command;
    for (const char ch : c.prepare) command += ch == '@' ? classroom_->Student().name : std::string(1, ch);
    RunShell("cd " + ShellQuoted(Lesson().string()) + " && " + command);
    const std::string journalBefore = ReadBytes(Lesson() / "ball.txt");

    ExamSeat& seat = StudentSeat(Root() / "setgid" / "exam", Lesson());
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    ASSERT_TRUE(seat.Run().WaitForEnd()) << "the test started:\n" << seat.Pane().Capture();
    EXPECT_EQ(seat.Run().Status(), c.status);
    EXPECT_EQ(seat.Run().StandardOutput(), "Runtime error 00" + std::to_string(c.status) + " at " + c.place + "!\n");
    EXPECT_NE(seat.Run().StandardError().find(c.reason), std::string::npos) << seat.Run().StandardError();
    EXPECT_TRUE(seat.Run().TerminalRestored());
    EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), journalBefore);
}

INSTANTIATE_TEST_SUITE_P(
    NoLesson, LessonFolderTest,
    ::testing::Values(
        LessonFolderCase{"FolderWritableByAll", "chmod o+w .", "0001:0010", "текущая папка открыта для записи всем"},
        LessonFolderCase{"FolderOfTheGroupOwnedByTheStudent", "chown @ .", "0001:0010",
                         "текущая папка — ваша собственная"},
        LessonFolderCase{"FolderOfTheGroupOwnedByANonTeacher", "chown nobody .", "0001:0010",
                         "владелец текущей папки не состоит в группе"},
        LessonFolderCase{"QuestionFileIsALink", "mv vopros2.txt v2 && ln -s v2 vopros2.txt", "0001:0010",
                         "vopros2.txt: символьная ссылка"},
        LessonFolderCase{"JournalIsALink", "mv ball.txt b && ln -s b ball.txt", "0002:0010",
                         "ball.txt: символьная ссылка"},
        LessonFolderCase{"QuestionFileIsTheJournal", "rm vopros2.txt && ln ball.txt vopros2.txt", "0001:0010",
                         "vopros2.txt: это журнал урока, а не файл вопросов"},
        // The folder of pending results: the journal's open stops with
        // the command that prepares it, and says why.
        LessonFolderCase{"NoPendingFolder", "rm -r ball.d", "0002:0010",
                         "нельзя взять (её нет), поэтому тест не начат", 3},
        LessonFolderCase{"PendingFolderWritableByAll", "chmod o+w ball.d", "0002:0010",
                         "нельзя взять (папка результатов ball.d открыта для записи всем", 3}),
    [](const ::testing::TestParamInfo<LessonFolderCase>& info) { return std::string(info.param.name); });

// A student stops their own exam while it holds whatever of the journal it
// can hold (its exclusive lock, its own result committed, the merge about to
// run); meanwhile two classmates finish their tests and the teacher
// archives. Both classmates' results are committed and shown at once, as if
// nothing were held, and wait in the pending folder; the archive says which
// program holds the journal (the stopped one, by its process number), goes
// ahead without the lock and takes all three; once the stopped program goes
// on, it finds the journal replaced and adds nothing twice.
TEST_F(ProtectedInstallTest, AStoppedExamKeepsNoClassmatesLineOutAndTheArchiveNamesIt) {
    const Account& stopper = classroom_->Student();
    const Account& first = classroom_->AddClassmate();
    const Account& second = classroom_->AddClassmate();
    ASSERT_FALSE(first.name.empty() || second.name.empty()) << "useradd failed";

    // The three tests side by side, each up to the confirmation of its last
    // answer.
    auto stopperSeat = SeatInSectionTwo(stopper, Lesson(), "Петров");
    auto firstSeat = SeatInSectionTwo(first, Lesson(), "Сидоров");
    auto secondSeat = SeatInSectionTwo(second, Lesson(), "Иванов");
    ASSERT_NO_FATAL_FAILURE(AnswerUpToTheLastConfirmation({stopperSeat.get(), firstSeat.get(), secondSeat.get()}));

    // The student's own program stopped as it holds the journal's lock.
    const auto pid = stopperSeat->Run().Pid();
    ASSERT_TRUE(pid);
    ASSERT_TRUE(ConfirmAndSignalAfter(*stopperSeat, SIGSTOP, TookALock)) << "stopped as it takes a lock";
    {
        std::ifstream locks("/proc/locks");
        const std::string table((std::istreambuf_iterator<char>(locks)), std::istreambuf_iterator<char>());
        EXPECT_NE(table.find(" " + std::to_string(*pid) + " "), std::string::npos) << "no lock held:\n" << table;
    }

    // The classmates finish while it is stopped: each result is shown at
    // once, committed beside the stopped one's.
    EXPECT_EQ(test_support::PendingResults(Lesson()), 1) << "the stopped program committed before it locked";
    int committed = 1;
    for (ExamSeat* seat : {firstSeat.get(), secondSeat.get()}) {
        seat->Press(YesButton);
        ASSERT_TRUE(seat->WaitForResult()) << seat->Run().StandardError();
        EXPECT_EQ(test_support::PendingResults(Lesson()), ++committed);
        EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), "") << "a line went in without the lock";
        seat->Pane().SendKey("Q", 2);
        ASSERT_TRUE(seat->Run().WaitForEnd());
        EXPECT_EQ(seat->Run().Status(), 0);
    }
    const std::string expected = std::string(PetrovAllRight.view()) + std::string(SidorovAllRight.view()) + std::string(IvanovAllRight.view());

    // The teacher archives: the journal is held, by the stopped program,
    // which the archive names; it goes ahead without the lock and loses
    // nothing: the three results, in the order the tests began, move into
    // the archive, and the journal is a new empty file.
    const std::string archive = ShellQuoted((Root() / "bin" / "exam-journal").string()) + " --archive";
    const std::string inLesson = "cd " + ShellQuoted(Lesson().string()) + " && ";
    std::string said;
    EXPECT_EQ(Classroom::As(classroom_->Teacher(), inLesson + archive, &said), 0) << said;
    for (const std::string& part : {std::string("журнал занят"), "программа exam (процесс " + std::to_string(*pid),
                                   "пользователь " + stopper.name, std::string("остановлена"),
                                   std::string("перенос сделан без блокировки"), std::string("перенесено: 3 строки")})
        EXPECT_NE(said.find(part), std::string::npos) << "\"" << part << "\" not in: " << said;
    std::string archived;
    for (const auto& entry : fs::directory_iterator(Lesson()))
        if (entry.path().filename().string().starts_with("ball-")) archived = ReadBytes(entry.path());
    EXPECT_EQ(archived, expected);
    EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), "");
    EXPECT_EQ(test_support::PendingResults(Lesson()), 0);

    // Let go, the stopped program finds the journal replaced and merges
    // nothing: its result, like its classmates', is in the archive once.
    ::kill(*pid, SIGCONT);
    ASSERT_TRUE(stopperSeat->WaitForResult()) << stopperSeat->Run().StandardError();
    stopperSeat->Pane().SendKey("Q", 2);
    ASSERT_TRUE(stopperSeat->Run().WaitForEnd());
    EXPECT_EQ(stopperSeat->Run().Status(), 0);
    EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), "");
    EXPECT_EQ(test_support::PendingResults(Lesson()), 0);
}

// Where the system does not apply the setgid bit (a debugger such as
// strace, or no_new_privs as here), the program runs without the group and
// cannot open the lesson's files: it is still the protected install, and
// the advice keeps the lesson closed rather than open the answers to all.
TEST_F(ProtectedInstallTest, WithoutTheGroupAppliedTheAdviceStillKeepsTheLessonClosed) {
    seat_ = std::make_unique<ExamSeat>(AsStudent(Root() / "setgid" / "exam", classroom_->Student(), "--no-new-privs"),
                                       Lesson(), Records() / "limited", Hand::Mouse);
    ExamSeat& seat = *seat_;
    ASSERT_TRUE(seat.Run().Started());
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), 5);
    EXPECT_EQ(seat.Run().StandardOutput(), "Runtime error 005 at 0001:0010!\n");
    const std::string said = seat.Run().StandardError();
    EXPECT_NE(said.find("в защищённой установке это файл группы"), std::string::npos) << said;
    for (const char* unsafe : {"chmod a+r", "группе учеников"}) EXPECT_EQ(said.find(unsafe), std::string::npos) << said;
}

// A question file that every user may read (copied into the lesson with cp,
// say) in a protected lesson: the class's test runs and is recorded, and
// nothing the program leaves on the student's terminal says where the
// answers lie open. The teacher learns it from exam-check, which names the
// file with the command that closes it, and from exam-journal's first line.
TEST_F(ProtectedInstallTest, AQuestionFileOpenToAllRunsTheTestAndOnlyTheTeacherIsTold) {
    fs::permissions(Lesson() / "vopros2.txt", fs::perms::others_read, fs::perm_options::add);
    ASSERT_NO_FATAL_FAILURE(TakeSectionTwoAllRightAndLeave());
    ExamSeat& seat = *seat_;
    EXPECT_EQ(seat.Run().StandardError(), "") << "the student is told nothing";
    EXPECT_EQ(seat.Run().StandardOutput(), "");
    constexpr auto Line = tui::Cp866("              Иванов      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(Lesson() / "ball.txt"), std::string(Line.view()));

    const std::string inLesson = "cd " + ShellQuoted(Lesson().string()) + " && " + ShellQuoted((Root() / "bin").string());
    std::string said;
    EXPECT_EQ(Classroom::As(classroom_->Teacher(), inLesson + "/exam-check", &said), 1) << said;
    EXPECT_NE(said.find("vopros2.txt: файл и правильные ответы в нём может прочитать любой ученик (права 0644)"),
              std::string::npos)
        << said;
    EXPECT_EQ(Classroom::As(classroom_->Teacher(), inLesson + "/exam-journal", &said), 0) << said;
    EXPECT_TRUE(said.starts_with("Внимание: в папке защищённого урока " + Lesson().string() +
                                 " ученики могут прочитать: vopros2.txt — там "
                                 "могут быть вопросы, ответы и оценки; закройте командой «chmod o-rwx vopros2.txt» и "
                                 "проверьте папку: exam-check .\n"))
        << said;
}

// Root can open every file anyway: the setgid program run by root takes
// root's own files of the group, which it refuses to a student.
TEST_F(ProtectedInstallTest, RootIsNotRefusedItsOwnFiles) {
    const fs::path folder = Root() / "roots";
    fs::create_directories(folder);
    fs::copy_file(Root() / "samples" / "vopros2.txt", folder / "vopros2.txt");
    WriteBytes(folder / "ball.txt", "");
    RunShell("chgrp " + classroom_->Group() + " " + ShellQuoted((folder / "vopros2.txt").string()) + " " +
             ShellQuoted((folder / "ball.txt").string()));
    seat_ = std::make_unique<ExamSeat>(Root() / "setgid" / "exam", folder, Records() / "root", Hand::Mouse);
    ExamSeat& seat = *seat_;
    ASSERT_TRUE(seat.Run().Started());
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    ASSERT_TRUE(seat.WaitForQuestion(1, QuestionCount)) << seat.Run().StandardError();
    seat.Pane().SendKey("C-c");
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), 255);
}

// The same program not setgid, run by the same student in a folder of the
// student's whose journal anyone may write: it checks nothing, holds no
// group, and the test is recorded as it always was.
TEST_F(ProtectedInstallTest, UnprotectedInstallStillBehavesAsBefore) {
    const Account& student = classroom_->Student();
    const fs::path mine = Root() / "mine";
    fs::create_directories(mine);
    fs::copy_file(Root() / "samples" / "vopros2.txt", mine / "vopros2.txt");
    WriteBytes(mine / "ball.txt", "");
    RunShell("chown -R " + student.name + ": " + ShellQuoted(mine.string()) + " && chmod 0666 " +
             ShellQuoted((mine / "ball.txt").string()));

    ExamSeat& seat = StudentSeat(Root() / "plain" / "exam", mine);
    ASSERT_TRUE(seat.Identify("Петров", "8б"));
    seat.Press(SectionButton(2));
    const auto pid = seat.Run().Pid();
    ASSERT_TRUE(pid);
    const gid_t own = student.gid;
    AnswerAllRight(seat, mine / "vopros2.txt", [&] {
        EXPECT_EQ(StatusLine(*pid, "Gid:"), GidLine(own, own, own, own));
        // Without a group to guard the program is the student's like any
        // other, so where the system allows it the student can look inside.
        if (!PtraceRestrictedBySystem()) {
            EXPECT_EQ(ReachAs(student, *pid, Attempt::MemoryOnly).memory, 0);
        }
    });
    if (HasFatalFailure()) return;
    Leave(seat);
    if (HasFatalFailure()) return;
    EXPECT_EQ(seat.Run().Status(), 0);
    EXPECT_EQ(seat.Run().StandardError(), "");
    constexpr auto Line = tui::Cp866("              Петров      8б  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(mine / "ball.txt"), std::string(Line.view()));
}

}  // namespace
// One step of the end of a test, as its system calls show it: the program
// is stopped with SIGSTOP right after the call that `at` picks. `committed`:
// its own result is in ball.d by then; `locked`: it holds the journal's lock.
struct EndStep {
    const char* name;
    bool committed;
    bool locked;
    bool (*at)(pid_t pid, const test_support::SystemCall& call, int& renames, bool& locked);
};

bool IntoItsResult(pid_t pid, const test_support::SystemCall& call) {
    const std::string path = DescriptorPath(pid, call.args[0]);
    return path.find("/ball.d/") != std::string::npos && path.ends_with(".tmp");
}

bool Renamed(const test_support::SystemCall& call) {
    return (call.number == SYS_rename || call.number == SYS_renameat || call.number == SYS_renameat2) && call.result == 0;
}

const std::array<EndStep, 7> EndSteps = {{
    {"WritingItsResult", false, false,
     [](pid_t pid, const test_support::SystemCall& call, int&, bool&) {
         return (call.number == SYS_write || call.number == SYS_pwrite64) && call.result > 0 && IntoItsResult(pid, call);
     }},
    {"SyncingItsResult", false, false,
     [](pid_t pid, const test_support::SystemCall& call, int&, bool&) {
         return (call.number == SYS_fsync || call.number == SYS_fdatasync) && IntoItsResult(pid, call);
     }},
    {"JustCommitted", true, false,
     [](pid_t, const test_support::SystemCall& call, int& renames, bool&) { return Renamed(call) && ++renames == 1; }},
    {"HoldingTheLock", true, true,
     [](pid_t, const test_support::SystemCall& call, int&, bool&) {
         return call.number == SYS_flock && call.result == 0;
     }},
    {"IntentWritten", true, true,
     [](pid_t, const test_support::SystemCall& call, int& renames, bool&) { return Renamed(call) && ++renames == 2; }},
    {"AppendedToTheJournal", true, true,
     [](pid_t pid, const test_support::SystemCall& call, int&, bool&) {
         return call.number == SYS_write && call.result > 0 && DescriptorPath(pid, call.args[0]).ends_with("/ball.txt");
     }},
    {"RemovingWhatItMerged", true, true,
     [](pid_t, const test_support::SystemCall& call, int&, bool& locked) {
         if (call.number == SYS_flock && call.result == 0) locked = true;
         return locked && call.number == SYS_unlinkat && call.result == 0;
     }},
}};

// A student's own exam stopped at each step of its end, from writing its
// result to removing what it merged, while two classmates finish and the
// teacher reads the journal and archives it: both classmates' results are
// shown at once and are in exam-journal's table at once (and the stopped
// one's too once committed); the archive goes ahead; once the stopped
// program goes on, or is killed, every result is in the journal or its
// archive exactly once, and nothing is left pending.
class EndStepTest : public ProtectedInstallTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EndStepTest, AStudentsExamStoppedThereHoldsUpNobody) {
    const Account& stopper = classroom_->Student();
    const Account& first = classroom_->AddClassmate();
    const Account& second = classroom_->AddClassmate();
    ASSERT_FALSE(first.name.empty() || second.name.empty()) << "useradd failed";
    const std::string journalTool = ShellQuoted((Root() / "bin" / "exam-journal").string());

    {
        const std::size_t index = GetParam();
        const EndStep& step = EndSteps[index];
        const bool continued = index % 2 == 0;  // else killed while stopped
        SCOPED_TRACE(std::string(step.name) + (continued ? ", then continued" : ", then killed"));
        const std::string name = "step" + std::to_string(index);
        ASSERT_NO_FATAL_FAILURE(MakeLesson(name));
        const fs::path lesson = School() / name;
        auto stopperSeat = SeatInSectionTwo(stopper, lesson, "Петров");
        auto firstSeat = SeatInSectionTwo(first, lesson, "Сидоров");
        auto secondSeat = SeatInSectionTwo(second, lesson, "Иванов");
        ASSERT_NO_FATAL_FAILURE(
            AnswerUpToTheLastConfirmation({stopperSeat.get(), firstSeat.get(), secondSeat.get()}));

        const auto pid = stopperSeat->Run().Pid();
        ASSERT_TRUE(pid);
        int renames = 0;
        bool locked = false;
        ASSERT_TRUE(ConfirmAndSignalAfter(*stopperSeat, SIGSTOP, [&](pid_t traced, const test_support::SystemCall& call) {
            return step.at(traced, call, renames, locked);
        })) << "stopped at the step";

        // The classmates' results are shown at once, and the teacher's table
        // has them at once.
        for (ExamSeat* seat : {firstSeat.get(), secondSeat.get()}) {
            seat->Press(YesButton);
            ASSERT_TRUE(seat->WaitForResult()) << seat->Run().StandardError();
            seat->Pane().SendKey("Q", 2);
            ASSERT_TRUE(seat->Run().WaitForEnd());
            EXPECT_EQ(seat->Run().Status(), 0);
        }
        const std::string inLesson = "cd " + ShellQuoted(lesson.string()) + " && ";
        std::string table;
        EXPECT_EQ(Classroom::As(classroom_->Teacher(), inLesson + journalTool, &table), 0) << table;
        for (const char* surname : {"Сидоров", "Иванов"})
            EXPECT_NE(table.find(surname), std::string::npos) << surname << " not in:\n" << table;
        EXPECT_EQ(table.find("Петров") != std::string::npos, step.committed) << table;
        EXPECT_NE(table.find(step.committed ? "Итого: 3 теста." : "Итого: 2 теста."), std::string::npos) << table;

        // The teacher archives: around the stopped program where it holds the lock.
        std::string said;
        EXPECT_EQ(Classroom::As(classroom_->Teacher(), inLesson + journalTool + " --archive", &said), 0) << said;
        EXPECT_EQ(said.find("перенос сделан без блокировки") != std::string::npos, step.locked) << said;

        if (continued) {
            ::kill(*pid, SIGCONT);
            ASSERT_TRUE(stopperSeat->WaitForResult()) << stopperSeat->Run().StandardError();
            stopperSeat->Pane().SendKey("Q", 2);
            ASSERT_TRUE(stopperSeat->Run().WaitForEnd());
            EXPECT_EQ(stopperSeat->Run().Status(), 0);
        } else {
            ::kill(*pid, SIGKILL);
            ASSERT_TRUE(stopperSeat->Run().WaitForEnd());
        }
        EXPECT_EQ(Classroom::As(classroom_->Teacher(), inLesson + journalTool, &table), 0) << table;

        // Every result once, in the journal or its archive; nothing pending.
        std::string all;
        for (const auto& entry : fs::directory_iterator(lesson)) {
            const std::string file = entry.path().filename().string();
            if (file == "ball.txt" || file.starts_with("ball-")) all += ReadBytes(entry.path());
        }
        const auto count = [&](std::string_view line) {
            std::size_t found = 0;
            for (std::size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++found;
            return found;
        };
        EXPECT_EQ(count(SidorovAllRight.view()), 1U) << all;
        EXPECT_EQ(count(IvanovAllRight.view()), 1U) << all;
        EXPECT_EQ(count(PetrovAllRight.view()), continued || step.committed ? 1U : 0U) << all;
        EXPECT_EQ(all.size(), (2 + count(PetrovAllRight.view())) * SidorovAllRight.view().size()) << "nothing else: " << all;
        EXPECT_EQ(test_support::PendingResults(lesson), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, EndStepTest, ::testing::Range<std::size_t>(0, EndSteps.size()),
    [](const ::testing::TestParamInfo<std::size_t>& info) {
        return std::string(EndSteps[info.param].name) + (info.param % 2 == 0 ? "ThenContinued" : "ThenKilled");
    });

}  // namespace e2e
