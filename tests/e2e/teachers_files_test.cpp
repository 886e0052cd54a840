// Every file the teacher's tools write, as a real teacher runs them beside a
// protected install: the rights and the owner each leaves, under the umasks
// 022 and 000, in a protected lesson, in the teacher's home that students
// pass through (o+x), and at a name a student made first in a folder anyone
// may write; and what a student then reads of it. The guide's own commands
// in a lesson folder, and a lesson of the package's samples. Needs root: it
// makes a group, a teacher and a student; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/classroom.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "base/cp866.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr auto JournalLine = tui::Cp866("              Иванов      7а  тема: 2  правильно  10 ,,балл: 5\r\n");

// Twenty questions as a teacher types them, in UTF-8: enough for any section.
std::string TeachersText() {
    std::string text;
    for (int k = 0; k < 20; ++k) text += "Столица Франции?\n1) Париж\n2) Лион\n#1\n";
    return text;
}

// "-2027-01-03": the date the archive's names carry today.
std::string Today() {
    std::array<char, 16> date{};
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    ::localtime_r(&now, &day);
    std::strftime(date.data(), date.size(), "-%Y-%m-%d", &day);
    return date.data();
}

struct Rights {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

std::optional<Rights> RightsOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return Rights{info.st_mode & 07777, info.st_uid, info.st_gid};
}

// Hidden temporary files the one writer leaves when it fails.
bool TemporaryLeftIn(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".exam-") != std::string::npos) return true;
    return false;
}

class TeachersFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: it makes a group and two users";
        classroom_ = std::make_unique<Classroom>();
        ASSERT_TRUE(classroom_->Ready()) << "groupadd or useradd failed";
        const Account& teacher = classroom_->Teacher();
        // The tools know the lab group by the setgid exam beside them.
        fs::create_directories(Bin());
        for (const auto& [from, name] : {std::pair{fs::path(EXAM_PROGRAM_PATH), "exam"},
                                         std::pair{fs::path(EXAM_CHECK_TOOL_PATH), "exam-check"},
                                         std::pair{fs::path(EXAM_JOURNAL_TOOL_PATH), "exam-journal"},
                                         std::pair{fs::path(EXAM_LESSON_PATH), "exam-lesson"}})
            fs::copy_file(from, Bin() / name);
        RunShell("chown root:" + classroom_->Group() + " " + ShellQuoted((Bin() / "exam").string()) + " && chmod 2755 " +
                 ShellQuoted((Bin() / "exam").string()));
        // The teacher's home, which students pass through but cannot list,
        // with the teacher's own question files in a closed folder.
        fs::create_directories(Home() / "voprosy");
        WriteBytes(Home() / "voprosy" / "vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
        WriteBytes(Home() / "voprosy" / "moi.txt", TeachersText());
        fs::create_directories(Home() / "plain");
        RunShell("chown -R " + teacher.name + ": " + ShellQuoted(Home().string()) + " && chmod 711 " +
                 ShellQuoted(Home().string()) + " && chmod 700 " + ShellQuoted((Home() / "voprosy").string()));
        std::string said;
        ASSERT_EQ(Classroom::As(teacher, Tool("exam-lesson") + " " + ShellQuoted(Lesson().string()) + " " +
                                             ShellQuoted((Home() / "voprosy" / "vopros2.txt").string()),
                                &said),
                  0)
            << said;
        // A folder anyone may write, as /tmp: sticky where the system's
        // protection of files in such folders is off (fs.protected_regular
        // = 0); without the sticky bit, which it does not cover, elsewhere.
        fs::create_directories(Shared());
        std::ifstream protection("/proc/sys/fs/protected_regular");
        int protectedRegular = 1;
        protection >> protectedRegular;
        ::chmod(Shared().c_str(), protectedRegular == 0 ? 01777 : 0777);
    }

    fs::path Root() const { return folder_.Path(); }
    fs::path Bin() const { return Root() / "bin"; }
    fs::path Home() const { return Root() / "home"; }
    fs::path Lesson() const { return Home() / "urok"; }
    fs::path Shared() const { return Root() / "shared"; }
    std::string Tool(const char* name) const {
        const std::string tool = ShellQuoted((Bin() / name).string());
        return std::string_view(name) == "exam-lesson" ? tool + " --group " + classroom_->Group() : tool;
    }

    // The lesson's journal and answers record with a test each, the
    // journals of the home and the shared folder with one line, and no
    // report, copy or archive from a run before.
    void ResetFiles() const {
        std::vector<fs::path> made;
        for (const fs::path& folder : {Lesson(), Home(), Home() / "voprosy", Home() / "plain", Shared()})
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                const bool kept = name == "ball.txt" || name == "otvety.txt" || name == "vopros2.txt" || name == "moi.txt";
                if (entry.is_regular_file() && !kept) made.push_back(entry.path());
            }
        for (const fs::path& file : made) fs::remove(file);
        fs::remove_all(Home() / "urok2");
        // Written in place: the files keep the modes and group exam-lesson gave them.
        std::ofstream(Lesson() / "ball.txt", std::ios::binary | std::ios::trunc) << JournalLine.view();
        std::ofstream(Lesson() / "otvety.txt", std::ios::binary | std::ios::trunc) << answers_testing::FixtureRecord();
        const Account& teacher = classroom_->Teacher();
        for (const fs::path& journal : {Home() / "plain" / "ball.txt", Shared() / "ball.txt"}) {
            WriteBytes(journal, std::string(JournalLine.view()));
            ::chown(journal.c_str(), teacher.uid, teacher.gid);
            ::chmod(journal.c_str(), 0600);
        }
    }

    // `command` run by the teacher in the lesson folder under `umask`; its status.
    int AsTeacher(mode_t umask, const std::string& command, std::string* said) const {
        const std::string mask = umask == 0 ? "000" : "022";
        return Classroom::As(classroom_->Teacher(),
                             "umask " + mask + " && cd " + ShellQuoted(Lesson().string()) + " && " + command, said);
    }

    bool StudentReads(const fs::path& path) const {
        return Classroom::As(classroom_->Student(), "cat " + ShellQuoted(path.string()) + " >/dev/null") == 0;
    }

    std::unique_ptr<Classroom> classroom_;
    test_support::ScratchFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

enum class Where { Lesson, Home, Theirs };

struct WriterCase {
    const char* name;
    Where where;
    std::string command;  // {OUT} stands for the file written
    std::string out;      // relative to the test's folder
    mode_t mode;          // when written
};

// One table over every option of the tools that writes a file.
TEST_F(TeachersFilesTest, EveryFileATeachersToolWritesIsClosedToStudentsWhateverTheUmask) {
    const std::string journal = Tool("exam-journal"), check = Tool("exam-check");
    const std::string moi = ShellQuoted((Home() / "voprosy" / "moi.txt").string());
    const std::string day = Today();
    const std::vector<WriterCase> cases = {
        {"CsvInTheLesson", Where::Lesson, journal + " --csv {OUT}", "home/urok/itogi.csv", 0640},
        {"HtmlInTheLesson", Where::Lesson, journal + " --html {OUT}", "home/urok/itogi.html", 0640},
        {"QuestionsCsvInTheLesson", Where::Lesson, journal + " --questions --csv {OUT}", "home/urok/razbor.csv", 0640},
        {"QuestionsHtmlInTheLesson", Where::Lesson, journal + " --questions --html {OUT}", "home/urok/razbor.html",
         0640},
        {"RegradeCsvInTheLesson", Where::Lesson, journal + " --regrade --csv {OUT}", "home/urok/peresschet.csv", 0640},
        {"ConvertInTheLesson", Where::Lesson, check + " --convert " + moi + " -o {OUT}", "home/urok/vopros3.txt", 0640},
        {"ToUtf8InTheLesson", Where::Lesson, check + " --to-utf8 vopros2.txt -o {OUT}", "home/urok/vopros2-utf8.txt",
         0640},
        {"ArchiveOfTheLesson", Where::Lesson, journal + " --archive", "home/urok/ball" + day + ".txt", 0640},
        {"RecordArchiveOfTheLesson", Where::Lesson, journal + " --archive", "home/urok/otvety" + day + ".txt", 0640},
        {"CsvInTheHome", Where::Home, journal + " --csv {OUT}", "home/itogi.csv", 0600},
        {"HtmlInTheHome", Where::Home, journal + " --html {OUT}", "home/itogi.html", 0600},
        {"QuestionsCsvInTheHome", Where::Home, journal + " --questions --csv {OUT}", "home/razbor.csv", 0600},
        {"QuestionsHtmlInTheHome", Where::Home, journal + " --questions --html {OUT}", "home/razbor.html", 0600},
        {"RegradeHtmlInTheHome", Where::Home, journal + " --regrade --html {OUT}", "home/peresschet.html", 0600},
        // The file exam-check's hint names for a text under another name.
        {"ConvertInTheHome", Where::Home, check + " --convert " + moi + " -o {OUT}", "home/vopros1.txt", 0600},
        {"ConvertBesideTheText", Where::Home, check + " --convert " + moi, "home/voprosy/moi.txt.866", 0600},
        {"ToUtf8InTheHome", Where::Home, check + " --to-utf8 vopros2.txt -o {OUT}", "home/vopros2-utf8.txt", 0600},
        {"ArchiveInTheHome", Where::Home, journal + " --archive ../plain", "home/plain/ball" + day + ".txt", 0600},
        {"CsvOverTheStudents", Where::Theirs, journal + " --csv {OUT}", "shared/itogi.csv", 0},
        {"HtmlOverTheStudents", Where::Theirs, journal + " --html {OUT}", "shared/itogi.html", 0},
        {"QuestionsCsvOverTheStudents", Where::Theirs, journal + " --questions --csv {OUT}", "shared/razbor.csv", 0},
        {"QuestionsHtmlOverTheStudents", Where::Theirs, journal + " --questions --html {OUT}", "shared/razbor.html", 0},
        {"RegradeHtmlOverTheStudents", Where::Theirs, journal + " --regrade --html {OUT}", "shared/peresschet.html",
         0},
        {"ConvertOverTheStudents", Where::Theirs, check + " --convert " + moi + " -o {OUT} --force",
         "shared/vopros3.txt", 0},
        {"ToUtf8OverTheStudents", Where::Theirs, check + " --to-utf8 vopros2.txt -o {OUT} --force",
         "shared/vopros2-utf8.txt", 0},
        {"ArchiveOverTheStudents", Where::Theirs, journal + " --archive ../../shared", "shared/ball" + day + ".txt", 0},
    };
    const Account& teacher = classroom_->Teacher();
    const Account& student = classroom_->Student();
    for (const mode_t umask : {mode_t{022}, mode_t{0}}) {
        for (const WriterCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (umask == 0 ? ", umask 000" : ", umask 022"));
            ResetFiles();
            const fs::path out = Root() / c.out;
            if (c.where == Where::Theirs) {
                ASSERT_EQ(Classroom::As(student, "printf mine > " + ShellQuoted(out.string()) + " && chmod 666 " +
                                                     ShellQuoted(out.string())),
                          0);
            }
            std::string command = c.command;
            if (const auto at = command.find("{OUT}"); at != std::string::npos)
                command.replace(at, 5, ShellQuoted(out.string()));
            std::string said;
            const int status = AsTeacher(umask, command, &said);
            EXPECT_FALSE(TemporaryLeftIn(out.parent_path()));
            const std::optional<Rights> rights = RightsOf(out);
            ASSERT_TRUE(rights) << said;
            if (c.where == Where::Theirs) {
                EXPECT_EQ(status, 2) << said;
                EXPECT_EQ(rights->owner, student.uid) << "the student's file stays the student's";
                EXPECT_EQ(ReadBytes(out), "mine") << "nothing is written into it";
                EXPECT_NE(said.find("принадлежит другому пользователю (" + student.name + ")"), std::string::npos)
                    << said;
                continue;
            }
            EXPECT_EQ(status, 0) << said;
            EXPECT_EQ(rights->mode, c.mode) << said;
            EXPECT_EQ(rights->owner, teacher.uid);
            EXPECT_EQ(rights->group, c.where == Where::Lesson ? classroom_->Gid() : teacher.gid);
            EXPECT_FALSE(StudentReads(out)) << "the student read " << c.out;
        }
    }
}

// Copies that exam-lesson places in a new lesson take the lesson's rights
// whatever the umask; a report for all is written only where asked and
// never into a protected lesson.
TEST_F(TeachersFilesTest, ALessonsCopiesAndAReportForAllHaveTheRightsAsked) {
    const Account& teacher = classroom_->Teacher();
    for (const mode_t umask : {mode_t{022}, mode_t{0}}) {
        SCOPED_TRACE(umask == 0 ? "umask 000" : "umask 022");
        ResetFiles();
        std::string said;
        ASSERT_EQ(AsTeacher(umask,
                            Tool("exam-lesson") + " ../urok2 " + ShellQuoted((Home() / "voprosy" / "vopros2.txt").string()),
                            &said),
                  0)
            << said;
        for (const auto& [name, mode] : {std::pair{"vopros2.txt", 0640}, std::pair{"ball.txt", 0660},
                                         std::pair{"otvety.txt", 0660}}) {
            const std::optional<Rights> rights = RightsOf(Home() / "urok2" / name);
            ASSERT_TRUE(rights) << name;
            EXPECT_EQ(rights->mode, static_cast<mode_t>(mode)) << name;
            EXPECT_EQ(rights->group, classroom_->Gid()) << name;
            EXPECT_EQ(rights->owner, teacher.uid) << name;
            EXPECT_FALSE(StudentReads(Home() / "urok2" / name)) << name;
        }

        const fs::path board = Home() / "board.csv";
        EXPECT_EQ(AsTeacher(umask, Tool("exam-journal") + " --readable --csv " + ShellQuoted(board.string()), &said), 0)
            << said;
        ASSERT_TRUE(RightsOf(board)) << said;
        EXPECT_EQ(RightsOf(board)->mode, 0644U);
        EXPECT_TRUE(StudentReads(board)) << "asked for: a report for all";
        EXPECT_NE(said.find("; его может прочитать любой пользователь"), std::string::npos) << said;

        EXPECT_EQ(AsTeacher(umask, Tool("exam-journal") + " --readable --csv itogi.csv", &said), 2) << said;
        EXPECT_FALSE(fs::exists(Lesson() / "itogi.csv")) << "no report for all in a protected lesson";
        EXPECT_EQ(AsTeacher(umask, Tool("exam-journal") + " --readable --questions --csv " + ShellQuoted(board.string()),
                            &said),
                  2)
            << "the analysis shows the keys";
    }
}

// The guide's commands in the lesson folder: the reports hold every key and
// grade, and the student reads none of them; exam-check's «в порядке» then
// holds, and a report opened to all breaks it, named with its command,
// which exam-journal's first line repeats.
TEST_F(TeachersFilesTest, TheStudentReadsNoKeyOrGradeFromTheTeachersReports) {
    ResetFiles();
    std::string said;
    for (const char* command : {" --csv itogi.csv", " --questions --csv razbor.csv", " --questions --html razbor.html"})
        ASSERT_EQ(AsTeacher(022, Tool("exam-journal") + command, &said), 0) << said;
    ASSERT_NE(ReadBytes(Lesson() / "razbor.csv").find("1"), std::string::npos);
    for (const char* report : {"itogi.csv", "razbor.csv", "razbor.html"})
        EXPECT_FALSE(StudentReads(Lesson() / report)) << report;
    EXPECT_EQ(AsTeacher(022, Tool("exam-check"), &said), 0) << said;
    EXPECT_NE(said.find("— в порядке"), std::string::npos) << said;

    ASSERT_EQ(::chmod((Lesson() / "razbor.html").c_str(), 0644), 0);
    EXPECT_EQ(AsTeacher(022, Tool("exam-check"), &said), 1) << said;
    EXPECT_NE(said.find("razbor.html: этот файл в папке защищённого урока может прочитать любой ученик (права 0644)"),
              std::string::npos)
        << said;
    for (const char* command : {"", " --questions", " --archive"}) {
        EXPECT_EQ(AsTeacher(022, Tool("exam-journal") + command, &said), 0) << said;
        EXPECT_TRUE(said.starts_with("Внимание: в папке защищённого урока " + Lesson().string() +
                                     " ученики могут прочитать: razbor.html"))
            << command << ": " << said;
    }
}

// The package's samples are anyone's who has the package: exam-lesson
// makes no lesson of them unless asked, and then says their answers are
// public.
TEST_F(TeachersFilesTest, ALessonOfTheSamplesIsMadeOnlyWhenAskedAndSaysTheAnswersArePublic) {
    const fs::path samples = Root() / "samples";
    fs::create_directories(samples);
    for (int section = 1; section <= 7; ++section) {
        const std::string name = "vopros" + std::to_string(section) + ".txt";
        fs::copy_file(fs::path(EXAM_SAMPLES_DIR) / name, samples / name);
    }
    std::string said;
    EXPECT_EQ(AsTeacher(022, Tool("exam-lesson") + " ../proba", &said), 2) << said;
    EXPECT_FALSE(fs::exists(Home() / "proba"));
    EXPECT_NE(said.find("Образцы из пакета exam для оценок не годятся"), std::string::npos) << said;
    EXPECT_EQ(AsTeacher(022, Tool("exam-lesson") + " --samples " + ShellQuoted(samples.string()) + " ../proba", &said),
              0)
        << said;
    EXPECT_NE(said.find("vopros7.txt — образцы из пакета exam. Их правильные ответы может прочитать любой"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace e2e
