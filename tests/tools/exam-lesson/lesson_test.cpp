// exam-lesson on real folders: the files, their group and modes, the journal
// that is never emptied, files replaced only with --force, names from DOS
// disks, and the refusals with their advice.
#include "tools/exam-lesson/lesson.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "tests/support/folder.h"
#include "tests/support/child_process.h"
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

enum Flags : unsigned { Plain = 0, Listable = 1, Force = 2, NoAnswers = 4 };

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
    request.answers = (flags & NoAnswers) == 0;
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

// Ten sound questions, what sections 2 to 5 and 7 ask.
std::string TenQuestions() {
    std::string all;
    for (int k = 0; k < 10; ++k) all += "A\r\n#1\r\n";
    return all;
}

class LessonTest : public ::testing::Test {
protected:
    // Students pass through the test's folder as through /srv.
    void SetUp() override { ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0); }
    test_support::TempFolder folder_;
};

TEST_F(LessonTest, SampleLessonGetsTheGroupAndTheModes) {
    const Outcome done = Prepare(Ask("lesson"));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(done.err, "");
    EXPECT_EQ(ModeOf("lesson"), 02751U);
    EXPECT_EQ(ModeOf("lesson/ball.txt"), 0660U);
    EXPECT_EQ(ModeOf("lesson/ball.d"), 02770U);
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

// The folder of pending results is made closed to students (2770 of the
// group: the program creates files there, students cannot list it), and one
// already there keeps the results it holds; anything else under its name is
// refused before a file is placed.
TEST_F(LessonTest, ThePendingFolderIsMadeClosedAndKeptWithItsResults) {
    const std::string banks = std::string(SampleBanks) + "/vopros2.txt";
    const Outcome done = Prepare(Ask("lesson", {banks}));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ModeOf("lesson/ball.d"), 02770U);
    struct stat info {};
    ASSERT_EQ(::stat("lesson/ball.d", &info), 0);
    EXPECT_EQ(info.st_gid, ::getegid());
    EXPECT_NE(done.out.find("  ball.d/  2770  (результаты тестов, ещё не перенесённые в журнал)\n"), std::string::npos)
        << done.out;

    WriteFile("lesson/ball.d/1767463200.M1P2R00000001.pc.txt", "a result\r\n");
    ASSERT_EQ(::chmod("lesson/ball.d", 0755), 0);
    const Outcome again = Prepare(Ask("lesson", {banks}));
    EXPECT_EQ(again.status, examlesson::StatusDone) << again.err;
    EXPECT_EQ(ModeOf("lesson/ball.d"), 02770U);
    EXPECT_EQ(ReadFile("lesson/ball.d/1767463200.M1P2R00000001.pc.txt"), "a result\r\n") << "results are kept";

    const std::string refusal = "exam-lesson: ball.d: это не папка, а файл или символьная ссылка — здесь должна быть "
                                "папка результатов, ещё не перенесённых в журнал; удалите его и повторите команду\n";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a folder" : "a file");
        fs::remove_all("other");
        fs::create_directories("other");
        fs::create_directories("elsewhere");
        const mode_t elsewhere = ModeOf("elsewhere");
        if (link)
            fs::create_directory_symlink("../elsewhere", "other/ball.d");
        else
            WriteFile("other/ball.d", "");
        const Outcome refused = Prepare(Ask("other", {banks}));
        EXPECT_EQ(refused.status, examlesson::StatusRefused);
        EXPECT_EQ(refused.err, refusal);
        EXPECT_FALSE(fs::exists("other/vopros2.txt")) << "refused before anything is placed";
        EXPECT_EQ(ModeOf("elsewhere"), elsewhere) << "the folder the link leads to keeps its mode";
    }
}

// The package's samples are anyone's to read in the package: a lesson is
// made of them only when asked for, and then the output says their answers
// are public. The teacher's own files are no samples, even beside them; a
// copy of a sample under another folder still is.
TEST_F(LessonTest, SamplesMakeALessonOnlyWhenAskedAndTheOutputSaysTheyArePublic) {
    examlesson::LessonRequest none = Ask("lesson");
    none.samples.clear();
    const Outcome refused = Prepare(none);
    EXPECT_EQ(refused.status, examlesson::StatusRefused);
    EXPECT_NE(refused.err.find("exam-lesson: не указаны файлы вопросов урока.\n"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("Образцы из пакета exam для оценок не годятся: их правильные ответы может прочитать "
                               "любой, у кого есть пакет. Урок для пробы из образцов: exam-lesson --samples "),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists("lesson")) << "nothing is made";

    const std::string warning = " — образцы из пакета exam. Их правильные ответы может прочитать любой, у кого есть "
                                "пакет, какие бы права ни были у файлов в папке урока: это урок для пробы, для оценок "
                                "он не годится. Для настоящего теста укажите свои файлы вопросов.\n";
    const Outcome samples = Prepare(Ask("lesson"));
    ASSERT_EQ(samples.status, examlesson::StatusDone) << samples.err;
    EXPECT_NE(samples.out.find("Внимание: vopros1.txt, vopros2.txt, vopros3.txt, vopros4.txt, vopros5.txt, "
                               "vopros6.txt, vopros7.txt" + warning),
              std::string::npos)
        << samples.out;

    ASSERT_TRUE(fs::create_directory("copies"));
    fs::copy_file(std::string(SampleBanks) + "/vopros3.txt", "copies/vopros3.txt");
    WriteFile("copies/vopros2.txt", TenQuestions());
    const Outcome mixed = Prepare(Ask("mixed", {"copies/vopros2.txt", "copies/vopros3.txt"}));
    ASSERT_EQ(mixed.status, examlesson::StatusDone) << mixed.err;
    EXPECT_NE(mixed.out.find("Внимание: vopros3.txt" + warning), std::string::npos) << mixed.out;

    const Outcome own = Prepare(Ask("own", {"copies/vopros2.txt"}));
    ASSERT_EQ(own.status, examlesson::StatusDone) << own.err;
    EXPECT_EQ(own.out.find("Внимание"), std::string::npos) << own.out;
}

// A lesson prepared again over a backup students can read is named with
// the command that closes it; what they cannot read is no matter.
TEST_F(LessonTest, FilesStudentsCanReadInTheLessonAreNamedWithTheCommandThatClosesThem) {
    WriteFile("vopros2.txt", TenQuestions());
    ASSERT_EQ(Prepare(Ask("lesson", {"vopros2.txt"})).status, examlesson::StatusDone);
    WriteFile("lesson/vopros2.txt~", TenQuestions());
    ASSERT_EQ(::chmod("lesson/vopros2.txt~", 0644), 0);
    WriteFile("lesson/razbor.html", "keys");
    ASSERT_EQ(::chmod("lesson/razbor.html", 0640), 0);
    const Outcome again = Prepare(Ask("lesson", {"vopros2.txt"}));
    EXPECT_EQ(again.status, examlesson::StatusDone) << again.err;
    EXPECT_EQ(again.err, "exam-lesson: внимание: vopros2.txt~ — ученики могут прочитать этот файл, а в копиях и "
                         "отчётах бывают вопросы, ответы и оценки; закройте его командой «chmod o-rwx "
                         "'lesson/vopros2.txt~'»\n");
}

// The answers record, which shows the right options, is a lesson file like
// the journal: made empty, kept with what it holds, 0660 of the group; a
// switch leaves it out.
TEST_F(LessonTest, TheAnswersRecordIsMadeLikeTheJournalUnlessLeftOut) {
    const Outcome done = Prepare(Ask("lesson", {std::string(SampleBanks) + "/vopros2.txt"}));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ModeOf("lesson/otvety.txt"), 0660U);
    EXPECT_EQ(ReadFile("lesson/otvety.txt"), "");
    struct stat info {};
    ASSERT_EQ(::stat("lesson/otvety.txt", &info), 0);
    EXPECT_EQ(info.st_gid, ::getegid());
    EXPECT_NE(done.out.find("  otvety.txt  0660  (запись ответов для exam-journal --questions)\n"), std::string::npos)
        << done.out;

    WriteFile("lesson/otvety.txt", "earlier answers\r\n");
    ASSERT_EQ(::chmod("lesson/otvety.txt", 0644), 0);
    const Outcome again = Prepare(Ask("lesson", {std::string(SampleBanks) + "/vopros2.txt"}));
    EXPECT_EQ(again.status, examlesson::StatusDone) << again.err;
    EXPECT_EQ(ReadFile("lesson/otvety.txt"), "earlier answers\r\n") << "the record is never emptied";
    EXPECT_EQ(ModeOf("lesson/otvety.txt"), 0660U);

    const Outcome without = Prepare(Ask("other", {std::string(SampleBanks) + "/vopros2.txt"}, NoAnswers));
    EXPECT_EQ(without.status, examlesson::StatusDone) << without.err;
    EXPECT_FALSE(fs::exists("other/otvety.txt"));
    EXPECT_EQ(without.out.find("otvety.txt"), std::string::npos) << without.out;
}

// A new account has no ~/uroki yet: the folders above the lesson are made
// too, but not through a file.
TEST_F(LessonTest, FoldersAboveTheLessonAreMade) {
    // Students pass through them, whatever the umask would give: never
    // write in them (000), nor are kept out (077).
    const mode_t before = ::umask(0);
    const Outcome done = Prepare(Ask("uroki/2027/9a", {std::string(SampleBanks) + "/vopros2.txt"}));
    ::umask(077);
    const Outcome closed = Prepare(Ask("zakryto/9b", {std::string(SampleBanks) + "/vopros2.txt"}));
    ::umask(before);
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    ASSERT_EQ(closed.status, examlesson::StatusDone) << closed.err;
    for (const char* above : {"uroki", "uroki/2027", "zakryto"}) EXPECT_EQ(ModeOf(above), 0711U) << above;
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
    WriteFile("VOPROS3.TXT", TenQuestions());
    fs::create_directory("lesson");
    WriteFile("lesson/ball.txt", "earlier results\r\n");
    WriteFile("lesson/vopros3.txt", "old\r\n");
    const Outcome refused = Prepare(Ask("lesson", {"VOPROS3.TXT"}));
    EXPECT_EQ(refused.status, examlesson::StatusRefused);
    EXPECT_EQ(refused.err,
              "exam-lesson: в папке уже есть файл vopros3.txt, и он отличается от указанного.\n"
              "Заменить: exam-lesson --force --group " + OwnGroup() + " lesson VOPROS3.TXT\n"
              "Только заново выставить группу и права: exam-lesson --group " + OwnGroup() +
                  " lesson lesson/vopros3.txt\n");
    EXPECT_EQ(ReadFile("lesson/vopros3.txt"), "old\r\n");

    // Both suggestions run as printed, where the teacher stands.
    const std::string path = fs::path(EXAM_LESSON_PROGRAM).parent_path().string();
    const auto printed = [&](const std::string& before) {
        const std::size_t at = refused.err.find(before) + before.size();
        return refused.err.substr(at, refused.err.find('\n', at) - at);
    };
    const test_support::ToolRun modesOnly =
        test_support::RunShellLine(printed("Только заново выставить группу и права: "), path);
    ASSERT_EQ(modesOnly.status, 1) << "status 1: «old» is no sound question file, and it is said so\n"
                                   << modesOnly.out << modesOnly.err;
    EXPECT_EQ(ModeOf("lesson/vopros3.txt"), 0640U);
    EXPECT_EQ(ReadFile("lesson/vopros3.txt"), "old\r\n") << "the teacher's file stays";
    const test_support::ToolRun replaced = test_support::RunShellLine(printed("Заменить: "), path);
    ASSERT_EQ(replaced.status, 0) << replaced.out << replaced.err;
    EXPECT_EQ(ReadFile("lesson/vopros3.txt"), TenQuestions()) << "replaced as asked";
    WriteFile("lesson/vopros3.txt", "old\r\n");

    const Outcome done = Prepare(Ask("lesson", {"VOPROS3.TXT"}, Listable | Force));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ReadFile("lesson/vopros3.txt"), TenQuestions());
    EXPECT_EQ(ReadFile("lesson/ball.txt"), "earlier results\r\n") << "the journal is never emptied";
    EXPECT_EQ(ModeOf("lesson/ball.txt"), 0660U);
    EXPECT_EQ(ModeOf("lesson"), 02755U);
    EXPECT_FALSE(fs::exists("lesson/vopros1.txt")) << "only the given files";
}

TEST_F(LessonTest, LeftoversStudentsCouldReadAreNamed) {
    fs::create_directory("lesson");
    WriteFile("lesson/VOPROS5.TXT", TenQuestions());
    ::chmod("lesson/VOPROS5.TXT", 0644);
    const Outcome done = Prepare(Ask("lesson", {"lesson/VOPROS5.TXT"}));
    ASSERT_EQ(done.status, examlesson::StatusDone) << done.err;
    EXPECT_EQ(ReadFile("lesson/vopros5.txt"), TenQuestions());
    EXPECT_NE(done.err.find("VOPROS5.TXT — имя не в нижнем регистре"), std::string::npos) << done.err;
}

// Every question file placed is read as the program reads it: a Linux
// editor's file (UTF-8, a byte-order mark, LF ends) and a question of 18
// lines are named in exam-check's words, the lesson is not called ready and
// the status is 1; the files are in place and closed to students all the same.
TEST_F(LessonTest, BrokenQuestionFilesAreNamedAndTheLessonIsNotReady) {
    std::string editors = "\xEF\xBB\xBF";
    for (int k = 0; k < 10; ++k) editors += "Вопрос?\n1) да\n#1\n";
    WriteFile("vopros4.txt", editors);
    std::string longQuestion;
    for (int k = 0; k < 18; ++k) longQuestion += "line\r\n";
    WriteFile("vopros5.txt", longQuestion + "#1\r\n" + TenQuestions());
    WriteFile("vopros2.txt", TenQuestions());
    const Outcome done = Prepare(Ask("lesson", {"vopros2.txt", "vopros4.txt", "vopros5.txt"}));
    EXPECT_EQ(done.status, examlesson::StatusFaulty) << done.err;
    EXPECT_NE(done.err.find("lesson/vopros4.txt:1: строки разделены только LF"), std::string::npos) << done.err;
    EXPECT_NE(done.err.find("exam-check --convert lesson/moi-vopros4.txt -o lesson/vopros4.txt"), std::string::npos)
        << done.err;
    EXPECT_NE(done.err.find("lesson/vopros5.txt:17: вопрос 1: в вопросе больше 16 строк текста"), std::string::npos)
        << done.err;
    EXPECT_EQ(done.err.find("lesson/vopros2.txt"), std::string::npos) << "a sound file is not named: " << done.err;
    EXPECT_EQ(done.out.find("Папка урока готова"), std::string::npos) << done.out;
    EXPECT_EQ(done.out.find("Ученики запускают exam"), std::string::npos) << done.out;
    EXPECT_NE(done.out.find("Папка урока подготовлена, но не готова к уроку: lesson"), std::string::npos) << done.out;
    for (const char* name : {"lesson/vopros2.txt", "lesson/vopros4.txt", "lesson/vopros5.txt"})
        EXPECT_EQ(ModeOf(name), 0640U) << name;
}

// A lesson under a home students cannot pass (0700, Debian's default) is
// refused before anything is made, with the command that opens the way; the
// command, run as printed, makes the same request succeed.
TEST_F(LessonTest, AFolderStudentsCannotReachIsRefusedFirst) {
    ASSERT_EQ(::mkdir("home", 0700), 0);
    const Outcome refused = Prepare(Ask("home/urok"));
    EXPECT_EQ(refused.status, examlesson::StatusRefused);
    EXPECT_EQ(refused.out, "");
    const std::string home = folder_.Path() + "/home";
    EXPECT_EQ(refused.err, "exam-lesson: ученики не пройдут в папку урока home/urok через " + home +
                               " (права 0700) — тест у них не начнётся; папка урока не подготовлена.\n"
                               "Откройте проход командой:\n  chmod o+x " + home +
                               "\n(через папку можно будет пройти, но не увидеть список её файлов) и повторите "
                               "команду, или подготовьте урок в другой папке, через которую ученики могут пройти.\n");
    EXPECT_FALSE(fs::exists("home/urok")) << "nothing made";
    const std::size_t at = refused.err.find("  chmod");
    const std::string command = refused.err.substr(at + 2, refused.err.find('\n', at) - at - 2);
    const test_support::ToolRun opened = test_support::RunShellLine(command);
    ASSERT_EQ(opened.status, 0) << command << "\n" << opened.err;
    EXPECT_EQ(ModeOf("home"), 0701U) << "others pass, but cannot list";
    const Outcome done = Prepare(Ask("home/urok"));
    EXPECT_EQ(done.status, examlesson::StatusDone) << done.err;
}

// A closed folder of the teacher's own with their question files in it is
// not to be opened for passage: students could then read the files by name.
// The refusal says so and gives a lesson folder beside it instead; that
// command, run as printed, prepares the lesson and leaves the folder closed.
TEST_F(LessonTest, AClosedFolderOfTheTeachersFilesIsNotOpened) {
    ASSERT_EQ(::mkdir("moi", 0700), 0);
    WriteFile("moi/vopros2.txt", TenQuestions());
    ASSERT_EQ(::chmod("moi/vopros2.txt", 0644), 0);
    const Outcome refused = Prepare(Ask("moi/urok2", {"moi/vopros2.txt"}));
    EXPECT_EQ(refused.status, examlesson::StatusRefused);
    const std::string moi = folder_.Path() + "/moi";
    const std::string command = "exam-lesson --group " + OwnGroup() + " " + folder_.Path() + "/uroki/urok2 moi/vopros2.txt";
    EXPECT_EQ(refused.err, "exam-lesson: ученики не пройдут в папку урока moi/urok2 через " + moi +
                               " (права 0700) — тест у них не начнётся; папка урока не подготовлена.\n"
                               "Не открывайте проход через " + moi +
                               ": в ней лежат файлы, которые любой ученик сможет прочитать по имени, как только через "
                               "неё можно будет пройти (например, vopros2.txt; так открылись бы и ваши файлы вопросов "
                               "с ответами). Подготовьте урок в отдельной папке для уроков, например:\n  " +
                               command + "\n");
    EXPECT_FALSE(fs::exists("moi/urok2")) << "nothing made";
    const test_support::ToolRun done =
        test_support::RunShellLine(command, fs::path(EXAM_LESSON_PROGRAM).parent_path().string());
    EXPECT_EQ(done.status, examlesson::StatusDone) << command << "\n" << done.err;
    EXPECT_EQ(ModeOf("uroki/urok2"), 02751U);
    EXPECT_EQ(ReadFile("uroki/urok2/vopros2.txt"), TenQuestions());
    EXPECT_EQ(ModeOf("moi"), 0700U) << "the teacher's folder stays closed";

    // Closed, but holding nothing others could read by name: opening the way is safe.
    ASSERT_EQ(::chmod("moi/vopros2.txt", 0600), 0);
    const Outcome opened = Prepare(Ask("moi/urok2", {"moi/vopros2.txt"}));
    EXPECT_NE(opened.err.find("Откройте проход командой:\n  chmod o+x " + moi + "\n"), std::string::npos)
        << opened.err;
}

// Under a limit on a file's size (ulimit -f) a copy too large is refused
// with the limit named, not cut off by the signal nor called a full disk.
TEST_F(LessonTest, ALimitOnTheFileSizeIsNamedAsSuch) {
    std::string large;
    while (large.size() < 8192) large += TenQuestions();
    WriteFile("vopros2.txt", large);
    const test_support::ToolRun run =
        test_support::RunTool(EXAM_LESSON_PROGRAM, {"--group", OwnGroup(), "lesson", "vopros2.txt"}, [] {
            std::signal(SIGXFSZ, SIG_DFL);  // as a teacher's shell leaves it
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(run.status, examlesson::StatusRefused) << run.out << run.err;
    EXPECT_NE(run.err.find("vopros2.txt: ошибка записи: файл больше, чем разрешено: для файлов задан предел размера "
                           "(ulimit -f), место на диске тут ни при чём"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists("lesson/vopros2.txt"));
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
    fs::create_directory("odd");
    ASSERT_EQ(::mkfifo("odd/vopros5.txt", 0644), 0);  // no writer: a blocking open would hang
    WriteFile("odd/vopros6.txt", "");
    fs::resize_file("odd/vopros6.txt", 17 * 1024 * 1024);  // sparse: no disk taken
    const std::vector<RefusalCase> cases = {
        {"NoSuchGroup", Ask("lesson", {}, Plain, "no-such-group-here"),
         "в системе нет группы no-such-group-here"},
        {"NotAQuestionFileName", Ask("lesson", {"algebra.txt"}),
         "exam-lesson: algebra.txt: файл вопросов должен называться vopros1.txt … vopros7.txt (по номеру раздела)\n"},
        {"TwoFilesForOneSection", Ask("lesson", {"vopros2.txt", "elsewhere/VOPROS2.TXT"}),
         "оба vopros2.txt"},
        {"MissingFile", Ask("lesson", {"vopros4.txt"}), "vopros4.txt: не удаётся прочитать: нет такого файла"},
        {"Fifo", Ask("lesson", {"odd/vopros5.txt"}),
         "exam-lesson: odd/vopros5.txt: не удаётся прочитать: это не обычный файл, а устройство, канал или сокет\n"},
        {"TooLarge", Ask("lesson", {"odd/vopros6.txt"}),
         "exam-lesson: odd/vopros6.txt: больше 16 МБ — это не файл вопросов\n"},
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

// A journal or an answers record that is a FIFO is no lesson file: it is
// refused, and left as it is, without a wait for a writer.
TEST_F(LessonTest, AJournalOrRecordThatIsNoRegularFileIsRefused) {
    WriteFile("vopros2.txt", TenQuestions());
    for (const std::string name : {"ball.txt", "otvety.txt"}) {
        SCOPED_TRACE(name);
        fs::remove_all("lesson");
        ASSERT_TRUE(fs::create_directory("lesson"));
        ASSERT_EQ(::mkfifo(("lesson/" + name).c_str(), 0666), 0);
        const Outcome refused = Prepare(Ask("lesson", {"vopros2.txt"}));
        EXPECT_EQ(refused.status, examlesson::StatusRefused);
        EXPECT_EQ(refused.err, "exam-lesson: " + name +
                                   ": это не обычный файл, а устройство, канал или сокет — группа и права ему не "
                                   "назначаются; удалите его и повторите команду\n");
        EXPECT_TRUE(fs::is_fifo("lesson/" + name));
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
