// exam-lesson on real folders: the files, their group and modes, the journal
// that is never emptied, files replaced only with --force, names from DOS
// disks, and the refusals with their advice.
#include "tools/exam-lesson/lesson.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/folder.h"
#include "tests/support/tool_run.h"
#include "tools/common/utf8.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr std::string_view SampleBanks = EXAM_SAMPLES_DIR;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The group of the test's own user: one it can give files to.
std::string OwnGroup() {
    const group* entry = ::getgrgid(::getegid());
    return entry != nullptr ? entry->gr_name : "";
}

enum Flags : unsigned { Plain = 0, Listable = 1, Force = 2 };

// A request for `folder` with the test user's own group and the sample banks.
examlesson::LessonRequest Ask(const std::string& folder, std::vector<std::string> files = {}, unsigned flags = Plain,
                              const std::string& group = OwnGroup()) {
    examlesson::LessonRequest request;
    request.folder = folder;
    request.files = std::move(files);
    request.samples = std::string(SampleBanks);
    request.group = group;
    request.listable = (flags & Listable) != 0;
    request.force = (flags & Force) != 0;
    return request;
}

Outcome Prepare(const examlesson::LessonRequest& request) {
    std::ostringstream out, err;
    Outcome outcome;
    outcome.status = examlesson::PrepareLesson(request, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class LessonTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
};

TEST_F(LessonTest, SampleLessonGetsTheGroupAndTheModes) {
    const Outcome done = Prepare(Ask("lesson"));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    // The test's folder is 0700: students could not get through it, and are told so.
    EXPECT_EQ(done.err, "exam-lesson: внимание: ученики не пройдут в папку через " + folder_.Path() +
                            " (нет права x для всех: chmod o+x " + folder_.Path() + ")\n");
    EXPECT_EQ(ModeOf("lesson"), 02751U);
    EXPECT_EQ(ModeOf("lesson/ball.txt"), 0660U);
    EXPECT_EQ(ReadFile("lesson/ball.txt"), "");
    for (int n = 1; n <= 7; ++n) {
        const std::string name = "vopros" + std::to_string(n) + ".txt";
        EXPECT_EQ(ModeOf("lesson/" + name), 0640U) << name;
        EXPECT_EQ(ReadFile("lesson/" + name), ReadFile(std::string(SampleBanks) + "/" + name)) << name;
    }
    EXPECT_EQ(test_support::ListFolder(), "lesson ");
    EXPECT_NE(done.out.find("Папка урока готова"), std::string::npos);

    // The same lesson again, listable, after a mode went wrong: the copies
    // are the samples' bytes, so nothing is replaced, and the modes mended.
    ASSERT_EQ(::chmod("lesson/vopros3.txt", 0644), 0);
    ASSERT_EQ(::chmod("lesson/ball.txt", 0666), 0);
    const Outcome again = Prepare(Ask("lesson", {}, Listable));
    EXPECT_EQ(again.status, examlesson::StatusDone) << again.err;
    EXPECT_EQ(ModeOf("lesson"), 02755U);
    EXPECT_EQ(ModeOf("lesson/vopros3.txt"), 0640U);
    EXPECT_EQ(ModeOf("lesson/ball.txt"), 0660U);
}

// A new account has no ~/uroki yet: the folders above the lesson are made
// too, but not through a file.
TEST_F(LessonTest, FoldersAboveTheLessonAreMade) {
    const Outcome done = Prepare(Ask("uroki/2027/9a", {std::string(SampleBanks) + "/vopros2.txt"}));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ModeOf("uroki/2027/9a"), 02751U);
    EXPECT_EQ(ModeOf("uroki/2027/9a/vopros2.txt"), 0640U);
    EXPECT_EQ(ModeOf("uroki/2027/9a/ball.txt"), 0660U);

    WriteFile("plain", "not a folder\r\n");
    const Outcome refused = Prepare(Ask("plain/x/9a"));
    EXPECT_EQ(refused.status, examlesson::StatusRefused);
    EXPECT_NE(refused.err.find("plain/x: не удаётся создать папку: в пути не папка"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile("plain"), "not a folder\r\n");
}

TEST_F(LessonTest, GivenFilesInAnyCaseAndTheJournalKept) {
    WriteFile("VOPROS3.TXT", "#1\r\n");
    fs::create_directory("lesson");
    WriteFile("lesson/ball.txt", "earlier results\r\n");
    WriteFile("lesson/vopros3.txt", "old\r\n");
    const Outcome refused = Prepare(Ask("lesson", {"VOPROS3.TXT"}));
    EXPECT_EQ(refused.status, examlesson::StatusRefused);
    EXPECT_EQ(refused.err,
              "exam-lesson: в папке уже есть vopros3.txt, и они не такие, как названные файлы.\n"
              "Заменить их: exam-lesson --force; только поставить им группу и права: exam-lesson lesson "
              "lesson/vopros*.txt\n");
    EXPECT_EQ(ReadFile("lesson/vopros3.txt"), "old\r\n");

    const Outcome done = Prepare(Ask("lesson", {"VOPROS3.TXT"}, Listable | Force));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ReadFile("lesson/vopros3.txt"), "#1\r\n");
    EXPECT_EQ(ReadFile("lesson/ball.txt"), "earlier results\r\n") << "the journal is never emptied";
    EXPECT_EQ(ModeOf("lesson/ball.txt"), 0660U);
    EXPECT_EQ(ModeOf("lesson"), 02755U);
    EXPECT_FALSE(fs::exists("lesson/vopros1.txt")) << "only the given files";
}

TEST_F(LessonTest, LeftoversStudentsCouldReadAreNamed) {
    fs::create_directory("lesson");
    WriteFile("lesson/VOPROS5.TXT", "#2\r\n");
    ::chmod("lesson/VOPROS5.TXT", 0644);
    const Outcome done = Prepare(Ask("lesson", {"lesson/VOPROS5.TXT"}));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ReadFile("lesson/vopros5.txt"), "#2\r\n");
    EXPECT_NE(done.err.find("VOPROS5.TXT — имя не в нижнем регистре"), std::string::npos) << done.err;
}

struct RefusalCase {
    const char* name;
    examlesson::LessonRequest request;
    std::string says;
};

TEST_F(LessonTest, RefusalsSayWhyAndChangeNothing) {
    WriteFile("algebra.txt", "#1\r\n");
    WriteFile("vopros2.txt", "#1\r\n");
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/VOPROS2.TXT", "#2\r\n");
    const std::vector<RefusalCase> cases = {
        {"NoSuchGroup", Ask("lesson", {}, Plain, "no-such-group-here"),
         "в системе нет группы no-such-group-here"},
        {"NotAQuestionFileName", Ask("lesson", {"algebra.txt"}), "vopros1.txt … vopros7.txt"},
        {"TwoFilesForOneSection", Ask("lesson", {"vopros2.txt", "elsewhere/VOPROS2.TXT"}),
         "оба vopros2.txt"},
        {"MissingFile", Ask("lesson", {"vopros4.txt"}), "vopros4.txt: не удаётся прочитать: нет такого файла"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome refused = Prepare(c.request);
        EXPECT_EQ(refused.status, examlesson::StatusRefused);
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(fs::exists("lesson/ball.txt"));
    }
}

// The help, as the teacher reads it in an 80-column terminal.
TEST_F(LessonTest, HelpFitsTheTerminal) {
    const test_support::ToolRun help = test_support::RunTool(EXAM_LESSON_PROGRAM, {"--help"});
    EXPECT_EQ(help.status, examlesson::StatusDone);
    EXPECT_NE(help.out.find("Код завершения"), std::string::npos);
    for (std::size_t at = 0, end = 0; at < help.out.size(); at = end + 1) {
        end = help.out.find('\n', at);
        const std::string_view line = std::string_view(help.out).substr(at, end - at);
        EXPECT_LE(tools::CharacterCount(line), 80u) << line;
    }
}

// Command lines exam-lesson cannot take: refused with status 2, a line that
// says why and where to read more, and nothing made.
TEST_F(LessonTest, WrongCommandLinesAreRefusedAndMakeNothing) {
    struct WrongLine {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<WrongLine> cases = {
        {{}, "не указана папка урока"},
        {{"--bogus", "lesson"}, "неизвестный ключ --bogus"},
        {{"-", "lesson"}, "неизвестный ключ -"},
        {{"lesson", "--group"}, "--group: после него нужно значение"},
        {{"lesson", "--samples"}, "--samples: после него нужно значение"},
    };
    for (const WrongLine& c : cases) {
        const test_support::ToolRun run = test_support::RunTool(EXAM_LESSON_PROGRAM, c.args);
        const std::string shown = c.args.empty() ? "(nothing)" : c.args.front();
        EXPECT_EQ(run.status, examlesson::StatusRefused) << shown;
        EXPECT_EQ(run.err, "exam-lesson: " + c.says + "\n(подробнее: exam-lesson --help)\n") << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_FALSE(fs::exists("lesson")) << shown;
    }
}

// A teacher outside the group is told how to get in. Root may give files to
// any group, so the teacher here is nobody, and the group is root's.
TEST_F(LessonTest, TeacherOutsideTheGroupIsToldHowToJoin) {
    const test_support::ChildEnd end = test_support::RunInChild([](int out) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 99;
        const std::string place = "/tmp/exam-lesson-outsider-" + std::to_string(::getpid());
        const Outcome refused = Prepare(Ask(place, {}, Plain, "root"));
        const std::string said = std::to_string(refused.status) + "\n" + refused.err;
        [[maybe_unused]] const ssize_t n = ::write(out, said.data(), said.size());
        return fs::exists(place) ? 98 : 0;
    });
    ASSERT_TRUE(end.exited);
    if (end.status == 99) GTEST_SKIP() << "could not become nobody";
    EXPECT_EQ(end.status, 0) << "nothing is made for a refused teacher";
    const std::string& said = end.written;
    if (said.starts_with("0\n")) GTEST_SKIP() << "this user is in group root";
    EXPECT_TRUE(said.starts_with("2\n")) << said;
    EXPECT_NE(said.find("не состоите в группе root"), std::string::npos) << said;
    EXPECT_NE(said.find("sudo adduser"), std::string::npos) << said;
}

}  // namespace
