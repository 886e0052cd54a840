// The journal as a computer lab treats it, with the real program: another
// process holding its lock, a share without locks, a disk whose sync fails,
// a teacher saving over, deleting or adding to the journal during a test, a
// journal students may write but not read, an append-only journal. Each run
// is a whole test answered right; its status, report, standard error and the
// journal afterwards are checked. A result is shown only when it is recorded:
// its line in the journal, or committed in the pending folder while another
// program holds the journal (then the next merge puts it in); an error always
// leaves neither.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/answer_key.h"
#include "tests/e2e/exam_fixture.h"
#include "tests/support/teacher_merge.h"
#include "tests/support/attribute_folder.h"
#include "tests/support/lock_holder.h"
#include "base/cp866.h"

namespace e2e {
namespace {

constexpr int QuestionCount = 10;  // section 2
constexpr auto EarlierLine = tui::Cp866("             Сидоров      9в  тема: 1  правильно  17 ,,балл: 5\r\n");
constexpr auto NewLine = tui::Cp866("              Иванов      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
const std::string Earlier(EarlierLine.view());
const std::string Mark = "\x1A";

// The program with a fault of the file system put in.
std::string WithFault(const std::string& variable, const std::string& error) {
    return "env " + variable + "=" + error + " LD_PRELOAD=" + ShellQuoted(EXAM_JOURNAL_FAULTS_PATH);
}

// Done to the journal while the first question is on the screen.
enum class During { Nothing, SaveOver, Delete, DeleteAndMakeAgain, AppendMarkAndLine, ReplaceWithFifo };
// Done after the test, to the lock another process held all through it.
enum class Waiting { Nothing, LetGoAndMerge };

struct LabCase {
    const char* name;
    std::string before;    // the journal at the start
    std::string launcher;  // a fault put into the program
    bool lockHeld;         // another process holds the lock from before the start
    During during;
    Waiting waiting;
    int status;
    std::string report;
    std::vector<std::string> messageParts;  // standard error must hold them; empty: it is empty
    std::string after;                      // the journal under its name, "@" the new line; "-": none; "|": a FIFO
    mode_t mode = 0644;
    bool student = false;     // run by an ordinary user, not the journal's owner (root only)
    bool appendOnly = false;  // chattr +a (root only)
    int pending = 0;          // committed results left waiting in the pending folder
};

void PrintTo(const LabCase& c, std::ostream* out) { *out << c.name; }

std::string Expanded(const std::string& after) {
    std::string bytes;
    for (const char ch : after) bytes += ch == '@' ? std::string(NewLine.view()) : std::string(1, ch);
    return bytes;
}

// A student's account, made for the test and removed after it.
class StudentUser {
public:
    StudentUser() : name_("exam-student-" + std::to_string(::getpid())) {
        int status = 0;
        RunShell("useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ + " 2>&1", &status);
        const passwd* entry = ::getpwnam(name_.c_str());
        made_ = status == 0 && entry != nullptr;
        if (made_) launcher_ = "setpriv --reuid=" + std::to_string(entry->pw_uid) +
                               " --regid=" + std::to_string(entry->pw_gid) + " --clear-groups";
    }
    ~StudentUser() {
        if (made_) RunShell("userdel " + name_ + " 2>&1");
    }
    StudentUser(const StudentUser&) = delete;
    StudentUser& operator=(const StudentUser&) = delete;
    bool Made() const { return made_; }
    const std::string& Launcher() const { return launcher_; }

private:
    std::string name_;
    bool made_ = false;
    std::string launcher_;
};

class JournalLab : public ExamFixture, public ::testing::WithParamInterface<LabCase> {
protected:
    // What a teacher's editor does on saving: a new file renamed over the old.
    void SaveOver() const {
        WriteBytes(Work() / "ball.new", "edited\r\n");
        fs::rename(Work() / "ball.new", Journal());
    }

    void Change(During during) const {
        switch (during) {
            case During::Nothing:
                break;
            case During::SaveOver:
                SaveOver();
                break;
            case During::Delete:
                fs::remove(Journal());
                break;
            case During::DeleteAndMakeAgain:
                fs::remove(Journal());
                WriteBytes(Journal(), "");
                break;
            case During::AppendMarkAndLine:
                WriteBytes(Journal(), ReadBytes(Journal()) + Mark + "other program\r\n");
                break;
            case During::ReplaceWithFifo:
                fs::remove(Journal());
                ASSERT_EQ(::mkfifo(Journal().c_str(), 0644), 0);
                break;
        }
    }

};

TEST_P(JournalLab, EveryResultShownIsInTheJournal) {
    const LabCase& c = GetParam();
    if ((c.student || c.appendOnly) && ::geteuid() != 0)
        GTEST_SKIP() << "needs root: to make a student's account, or to set the append-only attribute";
    // The lesson on a file system that keeps the attribute, made before anything is put in it.
    std::optional<test_support::AttributeFolder> attributes;
    if (c.appendOnly) {
        attributes.emplace(Work());
        if (!attributes->Ready()) GTEST_SKIP() << attributes->Why();
    }
    CopySamples({"vopros2.txt"});
    WriteBytes(Journal(), c.before);
    fs::permissions(Journal(), static_cast<fs::perms>(c.mode));
    const bool keepsFirstFile = c.during == During::SaveOver;
    if (keepsFirstFile) fs::create_hard_link(Journal(), Work() / "ball.first");

    std::string launcher = c.launcher;
    std::optional<StudentUser> student;
    if (c.student) {
        student.emplace();
        ASSERT_TRUE(student->Made()) << "useradd could not make a student's account";
        launcher = student->Launcher();
    }
    if (c.appendOnly) {
        ASSERT_TRUE(attributes->Set(Journal(), 'a'));
    }
    std::optional<test_support::LockHolder> holder;
    if (c.lockHeld) {
        holder.emplace(Journal().string());
        ASSERT_TRUE(holder->Locked());
    }

    const auto bank = ReadQuestionBank(Work() / "vopros2.txt", QuestionCount);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));
    ExamSeat& seat = StartSeat(Hand::Mouse, launcher);
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    // A lock held from the start holds up neither the test nor its result.
    for (int number = 1; number <= QuestionCount; ++number) {
        ASSERT_TRUE(seat.WaitForQuestion(number, QuestionCount));
        if (number == 1) Change(c.during);
        const auto found = FindQuestion(bank, ShownQuestionLines(seat.Screen()));
        ASSERT_TRUE(found) << seat.Screen();
        const int right = bank[*found].rightAnswer;
        seat.Press(AnswerButton(right));
        ASSERT_TRUE(seat.WaitForConfirmation(right));
        seat.Press(YesButton);
    }

    if (c.status == 0) {
        ASSERT_TRUE(seat.WaitForResult());
        seat.Pane().SendKey("Q", 2);
    }
    ASSERT_TRUE(seat.Run().WaitForEnd(20s));
    EXPECT_EQ(seat.Run().Status(), c.status);
    EXPECT_EQ(seat.Run().StandardOutput(), c.report);
    const std::string message = seat.Run().StandardError();
    if (c.messageParts.empty()) {
        EXPECT_EQ(message, "");
    }
    for (const std::string& part : c.messageParts)
        EXPECT_NE(message.find(part), std::string::npos) << "\"" << part << "\" not in: " << message;
    EXPECT_TRUE(seat.Run().TerminalRestored());
    EXPECT_EQ(test_support::PendingResults(Work()), c.pending);
    if (c.waiting == Waiting::LetGoAndMerge) {
        holder->LetGo();
        EXPECT_EQ(test_support::MergeAsTheTeacher(Work()).merged, 1U);
        EXPECT_EQ(test_support::PendingResults(Work()), 0);
    }

    if (c.after == "-") {
        EXPECT_FALSE(fs::exists(Journal()));
    } else if (c.after == "|") {
        EXPECT_TRUE(fs::is_fifo(Journal()));
    } else {
        EXPECT_EQ(ReadBytes(Journal()), Expanded(c.after));
    }
    if (keepsFirstFile) {
        EXPECT_EQ(ReadBytes(Work() / "ball.first"), c.before) << "the file saved over was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    LabConditions, JournalLab,
    ::testing::Values(
        // Another process holds the lock: the result is committed and shown
        // at once, the journal untouched; the next merge puts it in, after
        // cutting the end-of-file mark at the journal's end.
        LabCase{"LockHeldElsewhere", Earlier + Mark, "", true, During::Nothing, Waiting::Nothing, 0, "", {},
                Earlier + Mark, 0644, false, false, 1},
        LabCase{"LockLetGoAfterTheTest", Earlier + Mark, "", true, During::Nothing, Waiting::LetGoAndMerge, 0, "", {},
                Earlier + "@", 0644, false, false, 1},
        // A share without a lock service.
        LabCase{"NoLockService", Earlier, WithFault("EXAM_FAULT_FLOCK", "ENOLCK"), false, During::Nothing,
                Waiting::Nothing, 0, "", {"ball.txt: ", "без блокировки"}, Earlier + "@"},
        LabCase{"LocksNotSupported", Earlier, WithFault("EXAM_FAULT_FLOCK", "EOPNOTSUPP"), false, During::Nothing,
                Waiting::Nothing, 0, "", {"ball.txt: ", "без блокировки"}, Earlier + "@"},
        // A sync that fails keeps the result from being committed: nothing
        // reaches the journal.
        LabCase{"SyncFailsWithAnIoError", Earlier, WithFault("EXAM_FAULT_FSYNC", "EIO"), false, During::Nothing,
                Waiting::Nothing, 160, "Runtime error 160 at 0002:0040!\n", {"ball.txt: "}, Earlier},
        LabCase{"SyncFailsOverTheQuota", Earlier, WithFault("EXAM_FAULT_FSYNC", "EDQUOT"), false, During::Nothing,
                Waiting::Nothing, 101, "Runtime error 101 at 0002:0040!\n",
                {"ball.txt: диск заполнен", "результат теста не записан", "(ответ системы: исчерпана квота на диске)"},
                Earlier},
        // An answer no error number stands for is named in the line.
        LabCase{"SyncFailsOnAShareGoneStale", Earlier, WithFault("EXAM_FAULT_FSYNC", "ESTALE"), false,
                During::Nothing, Waiting::Nothing, 162, "Runtime error 162 at 0002:0040!\n",
                {"ball.txt: непредвиденная ошибка системы", "результат теста не записан",
                 "(ответ системы: файл на сетевом диске больше недоступен — откройте его снова)"},
                Earlier},
        // The teacher at the journal during the test.
        LabCase{"SavedOverDuringTheTest", Earlier, "", false, During::SaveOver, Waiting::Nothing, 0, "", {},
                "edited\r\n@"},
        LabCase{"DeletedDuringTheTest", Earlier, "", false, During::Delete, Waiting::Nothing, 2,
                "Runtime error 002 at 0002:0030!\n", {"ball.txt: журнала нет", "результат теста не записан"}, "-"},
        // A FIFO takes a write with no one to read it: the result would be
        // shown and lost.
        LabCase{"ReplacedByAFifoDuringTheTest", Earlier, "", false, During::ReplaceWithFifo, Waiting::Nothing, 5,
                "Runtime error 005 at 0002:0030!\n", {"ball.txt: не обычный файл", "нет доступа к журналу"}, "|"},
        LabCase{"DeletedAndMadeAgainDuringTheTest", Earlier, "", false, During::DeleteAndMakeAgain, Waiting::Nothing,
                0, "", {}, "@"},
        LabCase{"MarkAndLineAddedDuringTheTest", Earlier, "", false, During::AppendMarkAndLine, Waiting::Nothing, 0,
                "", {}, Earlier + Mark + "other program\r\n@"},
        // Journals students may not read, or no one may rewrite: the line
        // follows the marks, as in every journal.
        LabCase{"StudentsMayWriteButNotRead", Earlier + Mark, "", false, During::Nothing, Waiting::Nothing, 0, "",
                {}, Earlier + Mark + "@", 0622, true},
        LabCase{"AppendOnly", Earlier + Mark, "", false, During::Nothing, Waiting::Nothing, 0, "", {},
                Earlier + Mark + "@", 0644, false, true}),
    [](const ::testing::TestParamInfo<LabCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
