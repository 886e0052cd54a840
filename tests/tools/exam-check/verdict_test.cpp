// The verdict of exam-check on a lesson folder, as one table: the folder's
// state, its last line and the exit status. "в порядке" and status 0 only
// when a student's test will start, run and record its line there; anything
// that stops a test is an error. Protected cases run the checker beside a
// setgid file named exam of a group of the test's own (root only).
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/folder.h"
#include "tests/support/child_process.h"
#include "base/cp866.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::WriteFile;

std::string TenQuestions() {
    std::string all;
    for (int k = 0; k < 10; ++k) all += Bytes(tui::Cp866("Столица Франции?"), "\r\n", tui::Cp866("1) Париж"), "\r\n#1\r\n");
    return all;
}

// Saved in an editor: UTF-8 with a byte-order mark and LF line ends.
std::string EditorsFile() {
    std::string all = "\xEF\xBB\xBF";
    for (int k = 0; k < 10; ++k) all += "Столица Франции?\n1) Париж\n#1\n";
    return all;
}

// The first question has 18 text lines: the program refuses the file (120).
std::string LongQuestion() {
    std::string all;
    for (int k = 0; k < 18; ++k) all += Bytes(tui::Cp866("строка"), "\r\n");
    return all + "#1\r\n" + TenQuestions();
}

std::string LastLine(const std::string& out) {
    const std::size_t end = out.empty() ? 0 : out.size() - 1;
    const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// A group of the test's own, made and removed again.
class OwnGroup {
public:
    OwnGroup() : name_("exvrd" + std::to_string(::getpid())) {
        if (test_support::RunTool("/usr/sbin/groupadd", {name_}).status == 0)
            if (const group* entry = ::getgrnam(name_.c_str())) gid_ = entry->gr_gid;
    }
    ~OwnGroup() { test_support::RunTool("/usr/sbin/groupdel", {name_}); }
    OwnGroup(const OwnGroup&) = delete;
    OwnGroup& operator=(const OwnGroup&) = delete;
    bool Made() const { return gid_ != static_cast<gid_t>(-1); }
    gid_t Gid() const { return gid_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    gid_t gid_ = static_cast<gid_t>(-1);
};

class VerdictTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for groups and owners";
        ASSERT_TRUE(group_.Made()) << "groupadd failed";
        // The test's folder is others' to pass through, as /srv or a home
        // of mode 0711 is; bin/ holds a protected install.
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
        ASSERT_EQ(::mkdir("bin", 0755), 0);
        fs::copy_file(EXAM_CHECK_PROGRAM, "bin/exam-check");
        WriteFile("bin/exam", "");
        ASSERT_EQ(::chown("bin/exam", 0, group_.Gid()), 0);
        ASSERT_EQ(::chmod("bin/exam", 02755), 0);
    }

    // A lesson as exam-lesson makes it, in `folder`, of the group.
    void Protected(const std::string& folder) {
        Ordinary(folder);
        ASSERT_EQ(::mkdir((folder + "/ball.d").c_str(), 0700), 0);
        for (const std::string name : {"", "/vopros2.txt", "/ball.txt", "/ball.d"})
            ASSERT_EQ(::chown((folder + name).c_str(), 0, group_.Gid()), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02751), 0);
        ASSERT_EQ(::chmod((folder + "/ball.d").c_str(), 02770), 0);
        ASSERT_EQ(::chmod((folder + "/vopros2.txt").c_str(), 0640), 0);
        ASSERT_EQ(::chmod((folder + "/ball.txt").c_str(), 0660), 0);
    }

    // A lesson of an ordinary install, open to everyone, as the guide's cp makes it.
    static void Ordinary(const std::string& folder) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
        WriteFile(folder + "/vopros2.txt", TenQuestions());
        WriteFile(folder + "/ball.txt", "");
        ::chmod((folder + "/ball.txt").c_str(), 0666);
    }

    test_support::TempFolder folder_;
    OwnGroup group_;
};

struct VerdictCase {
    const char* name;
    std::function<void()> prepare;
    bool protectedInstall;  // the checker beside the setgid exam
    std::string folder;
    int status;
    std::string lastLine;
    std::string error;  // a line the output must hold; empty: none asked for
};

TEST_F(VerdictTest, TheLastLineSaysInOrderOnlyWhenAStudentsTestWillRunAndBeRecorded) {
    const std::string g = group_.Name();
    const std::string ok = " — в порядке: тест в ней начнётся и запишет результат в журнал";
    // The pronoun agrees with the count of errors.
    const std::string fix = ": исправьте её и проверьте папку ещё раз до урока";
    const std::string fixAll = ": исправьте их и проверьте папку ещё раз до урока";
    const std::vector<VerdictCase> cases = {
        {"OrdinarySound", [] { Ordinary("a"); }, false, "a", 0, "a: папка урока" + ok, ""},
        {"OrdinaryBrokenSections4And5",
         [] {
             Ordinary("b");
             WriteFile("b/vopros4.txt", EditorsFile());
             WriteFile("b/vopros5.txt", LongQuestion());
         },
         false, "b", 1, "b: папка урока — 4 ошибки" + fixAll,
         "b/vopros5.txt:17: вопрос 1: в вопросе больше 16 строк текста (эта строка — 17-я) — программа не начнёт тест "
         "(ошибка 120); сократите вопрос до 16 строк вместе с вариантами ответа"},
        {"OrdinaryUnderAClosedHome",
         [] {
             ::mkdir("home", 0700);
             Ordinary("home/c");
         },
         false, "home/c", 1, "home/c: папка урока — 1 ошибка" + fix,
         folder_.Path() + "/home: ученики не пройдут через эту папку в папку урока (права 0700) — тест не начнётся; "
                          "исправьте командой «chmod o+x " + folder_.Path() + "/home» (через папку можно будет "
                          "пройти, но не увидеть список её файлов) или подготовьте урок в другой папке, через "
                          "которую ученики могут пройти, например /srv/exam"},
        {"OrdinaryJournalNobodyWrites",
         [] {
             Ordinary("d");
             ::chmod("d/ball.txt", 0444);
         },
         false, "d", 1, "d: папка урока — 1 ошибка" + fix, ""},
        {"ProtectedAsExamLessonMakesIt", [this] { Protected("e"); }, true, "e",
         0, "e: папка защищённого урока (группа " + g + ")" + ok, ""},
        {"ProtectedQuestionsReadableToAll",
         [this] {
             Protected("f");
             ::chmod("f/vopros2.txt", 0644);
         },
         true, "f", 1, "f: папка защищённого урока (группа " + g + ") — 1 ошибка" + fix,
         "f/vopros2.txt: файл и правильные ответы в нём может прочитать любой ученик (права 0644) — защищённый урок "
         "их не скрывает; исправьте командой «chgrp " + g + " f/vopros2.txt && chmod 640 f/vopros2.txt»"},
        {"ProtectedInstallFolderCopiedWithCp", [] { Ordinary("h"); }, true, "h", 1,
         "h: папка урока — 1 ошибка" + fix,
         "h: exam здесь установлен с группой " + g + " (защищённая установка), а эта папка не подготовлена для неё "
         "(например, скопирована командой cp): у учеников тест не начнётся (ошибка 5); подготовьте её командой "
         "«exam-lesson --group " + g + " h h/vopros2.txt»"},
        {"ProtectedUnderAClosedHome",
         [this] {
             ::mkdir("home2", 0700);
             Protected("home2/i");
         },
         true, "home2/i", 1, "home2/i: папка защищённого урока (группа " + g + ") — 1 ошибка" + fix, ""},
        {"ProtectedBrokenSection",
         [this] {
             Protected("j");
             WriteFile("j/vopros5.txt", LongQuestion());
             ::chown("j/vopros5.txt", 0, group_.Gid());
             ::chmod("j/vopros5.txt", 0640);
         },
         true, "j", 1, "j: папка защищённого урока (группа " + g + ") — 1 ошибка" + fix, ""},
        {"ProtectedJournalMissing",
         [this] {
             Protected("k");
             ::unlink("k/ball.txt");
         },
         true, "k", 1, "k: папка защищённого урока (группа " + g + ") — 1 ошибка" + fix,
         "k/ball.txt: журнала нет — ни один тест не начнётся (ошибка 2); создайте пустой журнал: touch k/ball.txt && "
         "chgrp " + g + " k/ball.txt && chmod 660 k/ball.txt"},
        {"ProtectedWithoutItsPendingFolder",
         [this] {
             Protected("l");
             ::rmdir("l/ball.d");
         },
         true, "l", 1, "l: папка защищённого урока (группа " + g + ") — 1 ошибка" + fix,
         "l/ball.d: папки результатов нет — тест не начнётся (ошибка 3); создайте её командой «mkdir l/ball.d && chgrp " +
             g + " l/ball.d && chmod 2770 l/ball.d»"},
        // Whatever else of a protected lesson students can read gives its
        // questions, keys or grades away as the lesson's own files would.
        {"ProtectedWithABackupReadableToAll",
         [this] {
             Protected("m");
             WriteFile("m/vopros2.txt~", TenQuestions());
             ::chmod("m/vopros2.txt~", 0644);
         },
         true, "m", 1, "m: папка защищённого урока (группа " + g + ") — 1 ошибка" + fix,
         "m/vopros2.txt~: этот файл в папке защищённого урока может прочитать любой ученик (права 0644), а в копиях, "
         "резервных копиях и отчётах бывают вопросы, ответы и оценки; закройте его командой «chmod o-rwx "
         "'m/vopros2.txt~'»"},
        {"ProtectedWithCopiesAndReportsReadableToAll",
         [this] {
             Protected("n");
             for (const char* name : {"n/vopros2.bak", "n/.vopros2.txt.swp", "n/VOPROS2.TXT", "n/razbor.html",
                                      "n/itogi.csv"}) {
                 WriteFile(name, TenQuestions());
                 ::chmod(name, 0644);
             }
         },
         true, "n", 1, "n: папка защищённого урока (группа " + g + ") — 5 ошибок" + fixAll,
         "n/razbor.html: этот файл в папке защищённого урока может прочитать любой ученик (права 0644), а в копиях, "
         "резервных копиях и отчётах бывают вопросы, ответы и оценки; закройте его командой «chmod o-rwx "
         "n/razbor.html»"},
        {"ProtectedWithReportsClosedToStudents",
         [this] {
             Protected("o");
             for (const char* name : {"o/razbor.html", "o/vopros2.txt~"}) {
                 WriteFile(name, TenQuestions());
                 ::chmod(name, 0640);
             }
         },
         true, "o", 0, "o: папка защищённого урока (группа " + g + ")" + ok, ""},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const test_support::ToolRun run =
            test_support::RunTool(c.protectedInstall ? "bin/exam-check" : EXAM_CHECK_PROGRAM, {c.folder});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(LastLine(run.out), c.lastLine) << run.out;
        if (!c.error.empty()) {
            EXPECT_NE(run.out.find("\n" + c.error + "\n"), std::string::npos) << run.out;
        }
    }
}

// The command the checker prints for a copied folder runs as printed and
// leaves a lesson that passes the check.
TEST_F(VerdictTest, TheCommandForACopiedFolderMendsIt) {
    Ordinary("copied");
    test_support::WriteFile("mine.txt", TenQuestions());
    const test_support::ToolRun before = test_support::RunTool("bin/exam-check", {"copied"});
    ASSERT_EQ(before.status, 1) << before.out;
    const std::size_t start = before.out.find("командой «exam-lesson ");
    ASSERT_NE(start, std::string::npos) << before.out;
    const std::size_t from = before.out.find("exam-lesson ", start);
    const std::string command = before.out.substr(from, before.out.find("»", from) - from);
    const test_support::ToolRun mended =
        test_support::RunShellLine(command, fs::path(EXAM_LESSON_PROGRAM).parent_path().string());
    ASSERT_EQ(mended.status, 0) << command << "\n" << mended.err;
    const test_support::ToolRun after = test_support::RunTool("bin/exam-check", {"copied"});
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(LastLine(after.out), "copied: папка защищённого урока (группа " + group_.Name() +
                                       ") — в порядке: тест в ней начнётся и запишет результат в журнал");
}

// A lesson inside a closed folder of the teacher's own that holds files
// others could read by name: the check does not advise opening the folder,
// and the command it gives instead, run as printed, moves the lesson out to
// a folder of lessons where the check finds it in order.
TEST_F(VerdictTest, AClosedFolderOfTheTeachersFilesStaysClosedAndTheLessonMoves) {
    ASSERT_EQ(::mkdir("moi", 0700), 0);
    WriteFile("moi/moi-vopros2.txt", TenQuestions());
    ASSERT_EQ(::chmod("moi/moi-vopros2.txt", 0644), 0);
    Ordinary("moi/urok");
    const test_support::ToolRun before = test_support::RunTool(EXAM_CHECK_PROGRAM, {"moi/urok"});
    EXPECT_EQ(before.status, 1) << before.out;
    const std::string moi = folder_.Path() + "/moi";
    const std::string uroki = folder_.Path() + "/uroki";
    const std::string command = "mkdir -p " + uroki + " && mv " + moi + "/urok " + uroki + "/";
    EXPECT_NE(before.out.find("\n" + moi + ": ученики не пройдут через эту папку в папку урока (права 0700) — тест не "
                              "начнётся; не открывайте её для прохода: в ней лежат файлы, которые любой ученик сможет "
                              "прочитать по имени, как только через неё можно будет пройти (например, "
                              "moi-vopros2.txt), — перенесите урок в отдельную папку для уроков: «" + command + "»\n"),
              std::string::npos)
        << before.out;
    EXPECT_EQ(before.out.find("chmod o+x " + moi), std::string::npos) << before.out;
    const test_support::ToolRun moved = test_support::RunShellLine(command);
    ASSERT_EQ(moved.status, 0) << moved.err;
    const test_support::ToolRun after = test_support::RunTool(EXAM_CHECK_PROGRAM, {"uroki/urok"});
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(::access("moi", F_OK), 0);
    struct stat info {};
    ASSERT_EQ(::stat("moi", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700U) << "the teacher's folder stays closed";
}

// The guide's command for an answers record in a protected lesson, run as
// printed (with the test's group for exam) under the usual umask, makes one
// the check accepts; the ordinary install's plain touch there makes one any
// student could read, which the check calls an error.
TEST_F(VerdictTest, TheGuidesCommandForAnAnswersRecordMakesOneTheCheckAccepts) {
    const std::string guide = test_support::ReadFile(EXAM_GUIDE_SOURCE);
    const std::size_t at = guide.find("\ntouch otvety.txt && chgrp exam ");
    ASSERT_NE(at, std::string::npos) << "the guide's command for a protected lesson";
    std::string command = guide.substr(at + 1, guide.find('\n', at + 1) - at - 1);
    command.replace(command.find("chgrp exam "), 11, "chgrp " + group_.Name() + " ");
    const std::string plain = "touch otvety.txt";
    ASSERT_NE(guide.find("\n" + plain + "\n"), std::string::npos) << "the guide's command for an ordinary lesson";

    Protected("guided");
    const test_support::ToolRun made = test_support::RunShellLine("cd guided && umask 022 && " + command);
    ASSERT_EQ(made.status, 0) << command << "\n" << made.err;
    const test_support::ToolRun guided = test_support::RunTool("bin/exam-check", {"guided"});
    EXPECT_EQ(guided.status, 0) << guided.out;
    EXPECT_NE(guided.out.find("\nguided/otvety.txt: запись ответов на месте (пустая)\n"), std::string::npos)
        << guided.out;

    Protected("touched");
    ASSERT_EQ(test_support::RunShellLine("cd touched && umask 022 && " + plain).status, 0);
    const test_support::ToolRun touched = test_support::RunTool("bin/exam-check", {"touched"});
    EXPECT_EQ(touched.status, 1) << touched.out;
    EXPECT_NE(touched.out.find("\ntouched/otvety.txt: запись ответов, где видны верные варианты, может прочитать "
                               "любой ученик (права 0644)"),
              std::string::npos)
        << touched.out;
}

}  // namespace
