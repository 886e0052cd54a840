// The exam-check program itself, run as a subprocess: its output lines, its
// exit status, and the files it writes or leaves alone.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/folder.h"
#include "tests/support/child_process.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tools/common/plural.h"
#include "tools/common/utf8.h"
#include "base/cp866.h"

namespace {

using test_support::Bytes;

using CheckerRun = test_support::ToolRun;

// Runs exam-check with the arguments in the current directory; with a limit,
// its address space is held to that many bytes.
CheckerRun RunChecker(const std::vector<std::string>& args, rlim_t addressSpace = 0) {
    // The limit is set through the function given to RunTool, so that it binds the checker and not
    // the test program. The size is captured by value and does not hang on this call's frame.
    return test_support::RunTool(EXAM_CHECK_PROGRAM, args, [addressSpace] {
        // Zero means no limit here. Passed on as it is, it would leave the checker no address
        // space at all.
        if (addressSpace == 0) return;
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
}

// Finds the start of a line, not text in its middle: the match must open the output or follow a
// line feed. A start that itself ends in "\n" pins the whole line, which several tests use.
bool HasLineStarting(const std::string& text, const std::string& start) {
    return text.starts_with(start) || text.find("\n" + start) != std::string::npos;
}

// One question of three lines, ended by its answer line. A section's test asks 10 or 20 questions,
// so tests either repeat this text ten times or pass --questions 1.
const std::string SoundBank = Bytes(tui::Cp866("Столица Франции?"), "\r\n", tui::Cp866("1) Париж"), "\r\n#1\r\n");

TEST(ExamCheckProgramTest, SampleBanksFolderIsSound) {
    const CheckerRun run = RunChecker({EXAM_SAMPLES_DIR});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (int section = 1; section <= 7; ++section)
        EXPECT_TRUE(HasLineStarting(run.out, std::string(EXAM_SAMPLES_DIR) + "/vopros" +
                                                 std::to_string(section) + ".txt: в файле "))
            << run.out;
    // Findings and summaries belong to standard output. Standard error stays empty when the files
    // could be read.
    EXPECT_EQ(run.err, "");
}

TEST(ExamCheckProgramTest, ReportsEachFaultAsFileLineMessageWithTheStatus) {
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        // Made before the file is written, because the relative name and the checker's run both
        // use this folder as the current one. A new folder per case keeps the files of the cases
        // apart.
        const test_support::TempFolder folder;
        test_support::WriteFile("bank.txt", c.file);
        // bank.txt names no section, so the number of questions has to be given.
        const CheckerRun run = RunChecker({"--questions", std::to_string(c.asked), "bank.txt"});
        // Remarks alone leave status 0; one error makes it 1.
        EXPECT_EQ(run.status, c.sound ? 0 : 1) << run.out << run.err;
        for (const toolstest::ExpectedProblem& p : c.problems)
            EXPECT_TRUE(HasLineStarting(run.out, "bank.txt:" + std::to_string(p.line) + ": ")) << run.out;
        // A row without a phrase passes here, since an empty string is found at position 0.
        EXPECT_NE(run.out.find(c.phrase), std::string::npos) << run.out;
        // The count goes through the same plural table as the message, so the Russian noun agrees
        // with the number, as in "2 вопроса" and "5 вопросов".
        const std::string counted = tools::Counted(static_cast<std::uint64_t>(c.questions), tools::nouns::Question);
        // A file the program cannot take as it stands is counted as it would be after conversion,
        // and its summary opens differently. Either opening is accepted.
        EXPECT_TRUE(HasLineStarting(run.out, "bank.txt: в файле " + counted) ||
                    HasLineStarting(run.out, "bank.txt: после перевода в файле " + counted))
            << run.out;
    }
}

TEST(ExamCheckProgramTest, TakesTheQuestionCountFromTheSectionName) {
    const test_support::TempFolder folder;
    std::string ten;
    for (int k = 0; k < 10; ++k) ten += SoundBank;
    test_support::WriteFile("vopros2.txt", ten);
    test_support::WriteFile("vopros6.txt", ten);
    test_support::WriteFile("other.txt", ten);
    // One run with three outcomes: ten questions suffice for section 2, fall short of the 20 of
    // section 6, and are checked against the default 10 under a name without a section. The one
    // failing file decides the status.
    const CheckerRun run = RunChecker({"vopros2.txt", "vopros6.txt", "other.txt"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(HasLineStarting(run.out, "vopros2.txt: в файле 10 вопросов, тест задаёт 10 — в порядке\n"))
        << run.out;
    EXPECT_TRUE(HasLineStarting(run.out,
                                "vopros6.txt: в файле 10 вопросов, а тест задаёт 20: вместо недостающих вопросов ученик "
                                "увидит пустые панели, ответить на них правильно нельзя; допишите вопросы — 1 ошибка\n"))
        << run.out;
    // The name without a section gets a line of its own saying which count was assumed, besides
    // the usual summary.
    EXPECT_TRUE(HasLineStarting(run.out,
                                "other.txt: имя файла не vopros1.txt … vopros7.txt, поэтому файл проверен для теста из "
                                "10 вопросов; для разделов 1 и 6 (20 вопросов) добавьте --questions 20\n"))
        << run.out;
    EXPECT_TRUE(HasLineStarting(run.out, "other.txt: в файле 10 вопросов, тест задаёт 10 — в порядке\n")) << run.out;
}

TEST(ExamCheckProgramTest, FilesThatCannotBeReadGiveStatusTwo) {
    const test_support::TempFolder folder;
    const CheckerRun missing = RunChecker({"vopros3.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vopros3.txt: не удаётся прочитать: нет такого файла; проверьте имя файла и папку\n");

    ASSERT_EQ(::mkdir("lesson", 0755), 0);
    // Finding nothing to check is status 2, like an unreadable file, so a mistyped folder does not
    // pass for a sound one.
    const CheckerRun empty = RunChecker({"lesson"});
    EXPECT_EQ(empty.status, 2) << "a folder without any question file";
    // With no arguments the checker looks at the current folder.
    const CheckerRun here = RunChecker({});
    EXPECT_EQ(here.status, 2);
    EXPECT_EQ(here.err, folder.Path() +
                            ": в папке нет ни одного файла вопросов (vopros1.txt … vopros7.txt) — тест не начнётся ни "
                            "в одном разделе; проверьте, та ли это папка\n")
        << "the current folder is named by its path, not as \".\"";

    test_support::WriteFile("lesson/vopros3.txt", SoundBank);
    test_support::WriteFile("lesson/ball.txt", "");
    // The file holds one question, while section 3 would ask 10. Without --questions 1 the
    // shortage would hide what is tested here: the absent sections are remarks and leave status 0.
    const CheckerRun oneSection = RunChecker({"--questions", "1", "lesson"});
    EXPECT_EQ(oneSection.status, 0) << "a lesson needs only the files of its sections\n" << oneSection.out;
    EXPECT_TRUE(HasLineStarting(oneSection.out, "lesson/vopros1.txt: замечание: файла нет")) << oneSection.out;

    // A folder under a section's name cannot be read as a file. That gives status 2 although
    // vopros3.txt beside it is still sound.
    ASSERT_EQ(::mkdir("lesson/vopros5.txt", 0755), 0);
    const CheckerRun directory = RunChecker({"--questions", "1", "lesson"});
    EXPECT_EQ(directory.status, 2);
    EXPECT_NE(directory.err.find("lesson/vopros5.txt: не удаётся прочитать: это папка, а не файл; файлу вопросов "
                                 "нужно имя, которое не занято папкой\n"),
              std::string::npos)
        << directory.err;
}

// The piece must end with its own line end, or the last line of one copy would run into the first
// of the next.
std::string TenTimes(const std::string& piece) {
    std::string all;
    for (int k = 0; k < 10; ++k) all += piece;
    return all;
}

// Ten questions: what a test of sections 2 to 5 and 7 asks.
class ConvertProgramTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so each starts in an empty folder and can
    // compare the whole listing at its end.
    test_support::TempFolder folder_;
    // Ten questions of three lines in UTF-8 with bare LF: 30 lines, the number the messages about
    // written files give.
    const std::string utf8_ = TenTimes("Столица Франции?\n1) Париж\n#1\n");
    // The same ten questions in code page 866 with CR LF. Converting utf8_ must give exactly these
    // bytes, so the two texts change together.
    const std::string expected_ = TenTimes(SoundBank);
};

TEST_F(ConvertProgramTest, WritesTheFileNameWithDot866) {
    test_support::WriteFile("q.txt", utf8_);
    // Without -o the output name is the input name with .866 added, in the same folder.
    const CheckerRun run = RunChecker({"--convert", "q.txt"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(test_support::ReadFile("q.txt.866"), expected_);
    EXPECT_EQ(test_support::ReadFile("q.txt"), utf8_) << "the input stays as it was";
    // ListFolder gives the names in order with a space after each, so one comparison shows what
    // was added and what was left behind.
    EXPECT_EQ(test_support::ListFolder(), "q.txt q.txt.866 ") << "no temporary file left";
}

TEST_F(ConvertProgramTest, NeverOverwritesWithoutForce) {
    // The byte order mark must not reach the output: the forced conversion below is compared with
    // expected_, which has none.
    test_support::WriteFile("q.txt", "\xEF\xBB\xBF" + utf8_);
    test_support::WriteFile("vopros4.txt", "old");
    const CheckerRun refused = RunChecker({"--convert", "q.txt", "-o", "vopros4.txt"});
    // Status 1, not 2: the command was understood and the input could be read, but nothing was
    // written.
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(HasLineStarting(refused.out,
                                "vopros4.txt: такой файл уже есть и не заменён; чтобы заменить его, добавьте --force: "
                                "exam-check --convert q.txt -o vopros4.txt --force\n"))
        << refused.out;
    EXPECT_EQ(test_support::ReadFile("vopros4.txt"), "old");

    const CheckerRun forced = RunChecker({"--convert", "q.txt", "-o", "vopros4.txt", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.out << forced.err;
    EXPECT_EQ(test_support::ReadFile("vopros4.txt"), expected_);

    // Naming the input as the output counts as overwriting too and needs --force.
    const CheckerRun overItself = RunChecker({"--convert", "q.txt", "-o", "q.txt"});
    EXPECT_EQ(overItself.status, 1);
    EXPECT_EQ(test_support::ReadFile("q.txt"), "\xEF\xBB\xBF" + utf8_);
    // With --force the input is its own target. The result is complete, so the text has to be read
    // in full before the name is replaced.
    const CheckerRun overItselfForced = RunChecker({"--convert", "q.txt", "-o", "q.txt", "--force"});
    EXPECT_EQ(overItselfForced.status, 0);
    EXPECT_EQ(test_support::ReadFile("q.txt"), expected_);
    EXPECT_EQ(test_support::ListFolder(), "q.txt vopros4.txt ") << "no temporary file left";
}

// What the checker prints between «ёлочками» after "командой" or after
// "обратно: ", run as printed by a shell in the folder the teacher stands in.
std::string PrintedCommand(const std::string& out, const std::string& before, const std::string& after) {
    const std::size_t start = out.find(before);
    // An empty result tells the caller that the text before the command was not printed. It can
    // then fail with the whole output shown.
    if (start == std::string::npos) return "";
    const std::size_t from = start + before.size();
    // Stops at the first closing text after the command. Without one, the subtraction gives a huge
    // count and substr takes the rest of the output.
    return out.substr(from, out.find(after, from) - from);
}

CheckerRun RunPrinted(const std::string& command) {
    // The printed commands say plain "exam-check", so the folder of the built program goes along
    // for the shell to find it there.
    return test_support::RunShellLine(command, std::filesystem::path(EXAM_CHECK_PROGRAM).parent_path().string());
}

// The commands the checker suggests run as printed and never write over the
// teacher's own text: a UTF-8 file saved under a section's name is kept
// under a name of its own, the program's file is made from it and sound.
TEST_F(ConvertProgramTest, SuggestedCommandsRunAsPrintedAndKeepTheTeachersText) {
    const std::string editors = "\xEF\xBB\xBF" + utf8_;
    // The name with a space shows whether the printed command quotes its paths. Unquoted, the
    // shell would split it in two.
    for (const std::string folder : {".", "sub dir"}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(folder);
        // In the current folder the bare name is passed, as a teacher would type it, not
        // "./vopros5.txt".
        const std::string file = folder == "." ? "vopros5.txt" : folder + "/vopros5.txt";
        test_support::WriteFile(file, editors);
        const CheckerRun check = RunChecker({file});
        ASSERT_EQ(check.status, 1);
        // The commands are cut from the output and run unchanged, so a wrong name or a wrong quote
        // in a message fails here.
        const std::string command = PrintedCommand(check.out, "исправьте командой «", "»");
        ASSERT_FALSE(command.empty()) << check.out;
        const CheckerRun converted = RunPrinted(command);
        ASSERT_EQ(converted.status, 0) << command << "\n" << converted.err;
        const std::string kept = folder == "." ? "moi-vopros5.txt" : folder + "/moi-vopros5.txt";
        // The copy keeps even the byte order mark, which shows that the original was moved aside
        // and not written anew.
        EXPECT_EQ(test_support::ReadFile(kept), editors) << "the teacher's text is kept";
        EXPECT_EQ(test_support::ReadFile(file), expected_);
        EXPECT_EQ(RunChecker({file}).status, 0);
    }
    // Back to UTF-8 and, after editing, to the program's format again.
    const CheckerRun back = RunChecker({"--to-utf8", "vopros5.txt", "-o", "edit.txt"});
    ASSERT_EQ(back.status, 0) << back.out << back.err;
    // This command ends its line and has no closing quote, so the line feed bounds it.
    const std::string again = PrintedCommand(back.out, "переведите файл обратно: ", "\n");
    const CheckerRun convertedAgain = RunPrinted(again);
    ASSERT_EQ(convertedAgain.status, 0) << again << "\n" << convertedAgain.err;
    // vopros5.txt still stands there from the first round, so this printed command has to replace
    // an existing file.
    EXPECT_EQ(test_support::ReadFile("vopros5.txt"), expected_);
}

// Without --force an existing output is named first, before any note of
// the conversion that is then not written.
TEST_F(ConvertProgramTest, AnExistingOutputIsSaidFirst) {
    // The typographic quotes would bring replacement notes, so their absence below proves that the
    // existing output was noticed first.
    test_support::WriteFile("q.txt", TenTimes("«Столица» Франции?\n1) Париж\n#1\n"));
    test_support::WriteFile("vopros4.txt", "old");
    const CheckerRun refused = RunChecker({"--convert", "q.txt", "-o", "vopros4.txt"});
    EXPECT_EQ(refused.status, 1);
    // The refusal itself says "не заменён;", which does not contain the wording searched for here.
    EXPECT_EQ(refused.out.find("заменён на"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("vopros4.txt: такой файл уже есть и не заменён"), std::string::npos) << refused.out;
}

// Into a protected lesson folder the converted file goes 0640 with the
// folder's group whatever the umask, beside a setgid exam of that group.
TEST_F(ConvertProgramTest, IntoAProtectedLessonTheFileGetsTheLessonsModes) {
    const group* sys = ::getgrnam("sys");
    // Giving files to another group and setting these modes needs root, so the test is skipped
    // elsewhere.
    if (::geteuid() != 0 || sys == nullptr) GTEST_SKIP() << "needs root and the group sys";
    ASSERT_EQ(::mkdir("bin", 0755), 0);
    // The checker is copied so that it runs beside an exam file whose owner and modes the test can
    // choose.
    std::filesystem::copy_file(EXAM_CHECK_PROGRAM, "bin/exam-check");
    test_support::WriteFile("bin/exam", "");
    ASSERT_EQ(::chown("bin/exam", 0, sys->gr_gid), 0);
    // The mode follows the change of group, because chown may clear a setgid bit that is already
    // set.
    ASSERT_EQ(::chmod("bin/exam", 02755), 0);
    ASSERT_EQ(::mkdir("lesson", 0700), 0);
    ASSERT_EQ(::chown("lesson", 0, sys->gr_gid), 0);
    // Set by chmod, since the mode given to mkdir is cut by the umask. The setgid bit on the
    // folder passes its group to new files.
    ASSERT_EQ(::chmod("lesson", 02751), 0);
    test_support::WriteFile("q.txt", utf8_);
    // The order matters: the second command reads the file that the first one writes.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--convert", "q.txt", "-o", "lesson/vopros3.txt"},
                                                  {"--to-utf8", "lesson/vopros3.txt"}}) {
        SCOPED_TRACE(args[0]);
        // An empty umask hides nothing. A file made with the usual 0666 would keep it, so 0640 has
        // to come from the program itself.
        const test_support::ToolRun run = test_support::RunTool("bin/exam-check", args, [] { ::umask(0); });
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        // Without -o, --to-utf8 puts "-utf8" before the extension and stays in the input's folder.
        const std::string written = args[0] == "--convert" ? "lesson/vopros3.txt" : "lesson/vopros3-utf8.txt";
        struct stat info {};
        ASSERT_EQ(::stat(written.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(info.st_gid, sys->gr_gid);
        EXPECT_NE(run.out.find(written + ": папка защищённого урока — файл записан с группой sys и правами 0640"),
                  std::string::npos)
            << run.out;
    }
}

TEST_F(ConvertProgramTest, RefusesCharactersCodePage866LacksAndWritesNothing) {
    test_support::WriteFile("q.txt", "Сколько стоит\n€5 — «много»?\n#1\n");
    const CheckerRun run = RunChecker({"--convert", "q.txt"});
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so the order is fixed: refusals and replacements come together
    // by position, and the last line says that nothing was written. The teacher sees every place
    // to mend in one run.
    EXPECT_EQ(run.out,
              "q.txt: файл в кодировке UTF-8 (определено по тексту)\n"
              "q.txt:2:1: символа «€» нет в кодовой странице 866, и простой замены у него нет — замените его в своём "
              "файле сами\n"
              "q.txt:2:4: знак «—» заменён на «-»\n"
              "q.txt:2:6: знак « заменён на \"\n"
              "q.txt:2:12: знак » заменён на \"\n"
              "q.txt.866: файл не записан — исправьте указанные места в q.txt и повторите перевод\n");
    EXPECT_EQ(test_support::ListFolder(), "q.txt ");
}

TEST_F(ConvertProgramTest, ConvertsWindows1251AndTheResultChecksSound) {
    test_support::WriteFile("w.txt", toolstest::Windows1251(utf8_));
    const CheckerRun run = RunChecker({"--convert", "w.txt", "-o", "vopros3.txt"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Just the start is compared, since the line goes on with advice for the case that the guess
    // is wrong.
    EXPECT_TRUE(HasLineStarting(run.out, "w.txt: файл в кодировке Windows-1251 (определено по тексту;")) << run.out;
    EXPECT_EQ(test_support::ReadFile("vopros3.txt"), expected_);
    // Asking fewer questions than the file holds is no fault, so ten questions checked for a test
    // of one still give status 0.
    EXPECT_EQ(RunChecker({"--questions", "1", "vopros3.txt"}).status, 0);
}

TEST_F(ConvertProgramTest, AMissingInputGivesStatusTwo) {
    const CheckerRun run = RunChecker({"--convert", "none.txt"});
    EXPECT_EQ(run.status, 2);
    // Not even an empty none.txt.866 may be left behind.
    EXPECT_EQ(test_support::ListFolder(), "");
}

TEST_F(ConvertProgramTest, ChecksTheResultForTheSectionItsNameGives) {
    test_support::WriteFile("q.txt", utf8_);
    const CheckerRun twenty = RunChecker({"--convert", "q.txt", "-o", "vopros6.txt"});
    // Status 1 here does not mean that nothing was written. The 30 lines are saved, then checked
    // for section 6, and the shortage sets the status.
    EXPECT_EQ(twenty.status, 1) << "section 6 asks 20 questions of the file's 10\n" << twenty.out;
    EXPECT_EQ(twenty.out,
              "q.txt: файл в кодировке UTF-8 (определено по тексту)\n"
              "vopros6.txt: записано 30 строк в кодовой странице 866 с концами строк CR LF\n"
              "vopros6.txt: в файле 10 вопросов, а тест задаёт 20: вместо недостающих вопросов ученик увидит пустые "
              "панели, ответить на них правильно нельзя; допишите вопросы — 1 ошибка\n");
    const CheckerRun ten = RunChecker({"--convert", "q.txt", "-o", "vopros5.txt"});
    EXPECT_EQ(ten.status, 0) << ten.out;
    EXPECT_TRUE(HasLineStarting(ten.out, "vopros5.txt: в файле 10 вопросов, тест задаёт 10 — в порядке\n")) << ten.out;
    EXPECT_EQ(test_support::ReadFile("vopros5.txt"), expected_);
}

TEST_F(ConvertProgramTest, NotesEachReplacementAndTheCheckSeesTheRest) {
    // The text has four lines, the last of them empty. The conversion keeps that line, and the
    // check then counts it as question 2.
    test_support::WriteFile("q.txt", "Что такое «бит»?\n\t1) цифра — 0 или 1\n#1\n\n");
    const CheckerRun run = RunChecker({"--convert", "q.txt", "-o", "vopros2.txt"});
    EXPECT_EQ(run.status, 1);
    // Replacements are placed in q.txt, the file the teacher edits, while findings of the check
    // are placed in vopros2.txt. The two errors are the blank line and 2 questions where 10 are
    // asked.
    EXPECT_EQ(run.out,
              "q.txt: файл в кодировке UTF-8 (определено по тексту)\n"
              "q.txt:1:11: знак « заменён на \"\n"
              "q.txt:1:15: знак » заменён на \"\n"
              "q.txt:2:1: табуляция заменена на 8 пробелов\n"
              "q.txt:2:11: знак «—» заменён на «-»\n"
              "vopros2.txt: записано 4 строки в кодовой странице 866 с концами строк CR LF\n"
              "vopros2.txt:4: вопрос 2: пустая строка сразу после строки-окончания — программа примет её за "
              "отдельный вопрос без текста, и ответить на него правильно нельзя; удалите эту строку\n"
              "vopros2.txt: в файле 2 вопроса, а тест задаёт 10: вместо недостающих вопросов ученик увидит пустые "
              "панели, ответить на них правильно нельзя; допишите вопросы — 2 ошибки\n");
    EXPECT_EQ(test_support::ReadFile("vopros2.txt"),
              Bytes(tui::Cp866("Что такое \"бит\"?"), "\r\n", tui::Cp866("        1) цифра - 0 или 1"),
                    "\r\n#1\r\n\r\n"));
}

// file is written as q.txt, args is the full command, and err is the whole of standard error.
struct WrongFromCase {
    const char* name;
    std::string file;
    std::vector<std::string> args;
    std::string err;
};

// An encoding named that the file is plainly not in: one line and a hint,
// instead of a file of wrong letters or a screen of refusals.
TEST_F(ConvertProgramTest, RefusesAnEncodingTheFileIsPlainlyNotIn) {
    // The hint repeats the command without --from but keeps the other options, so -o and --force
    // must reappear in it. In the second row the text is plain ASCII and the byte order mark alone
    // decides. In the third no multi-byte UTF-8 character is found.
    const std::vector<WrongFromCase> cases = {
        {"Utf8AsWindows1251", utf8_, {"--convert", "q.txt", "-o", "vopros2.txt", "--from", "cp1251"},
         "q.txt: файл записан в UTF-8 (русские буквы в нём — UTF-8), а задано --from cp1251 — вместо букв получились "
         "бы непонятные знаки; уберите --from: exam-check --convert q.txt -o vopros2.txt\n"},
        {"ByteOrderMarkAs866", "\xEF\xBB\xBF#1\n", {"--convert", "q.txt", "--from", "cp866", "--force"},
         "q.txt: файл записан в UTF-8 (он начинается с метки BOM), а задано --from cp866 — вместо букв получились бы "
         "непонятные знаки; уберите --from: exam-check --convert q.txt --force\n"},
        {"Windows1251AsUtf8", toolstest::Windows1251("Столица Франции?\n#1\n"), {"--convert", "q.txt", "--from", "utf-8"},
         "q.txt: файл не в UTF-8 (в нём нет ни одного символа UTF-8 из нескольких байтов), а задано --from utf-8; "
         "уберите --from, и кодировка определится по тексту: exam-check --convert q.txt\n"},
    };
    for (const WrongFromCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::WriteFile("q.txt", c.file);
        const CheckerRun run = RunChecker(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        // The refusal comes before the line that announces the encoding, so standard output has
        // nothing to say.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(test_support::ListFolder(), "q.txt ");
    }
}

TEST_F(ConvertProgramTest, BackToUtf8ForEditingAndAgain) {
    test_support::WriteFile("vopros3.txt", expected_);
    const CheckerRun there = RunChecker({"--to-utf8", "vopros3.txt"});
    EXPECT_EQ(there.status, 0) << there.out << there.err;
    // The command for the way back carries --force, because vopros3.txt exists and would otherwise
    // not be replaced.
    EXPECT_EQ(there.out,
              "vopros3.txt: файл в кодовой странице 866 (определено по тексту; если это не так, укажите кодировку: "
              "--from cp1251)\n"
              "vopros3-utf8.txt: записано 30 строк в UTF-8 с концами строк LF; после правки переведите файл обратно: "
              "exam-check --convert vopros3-utf8.txt -o vopros3.txt --force\n");
    EXPECT_EQ(test_support::ReadFile("vopros3-utf8.txt"), utf8_);

    // --crlf changes just the line ends of the UTF-8 copy. It is accepted for this direction and
    // refused with --convert.
    const CheckerRun notepad = RunChecker({"--to-utf8", "vopros3.txt", "-o", "windows.txt", "--crlf"});
    EXPECT_EQ(notepad.status, 0) << notepad.out << notepad.err;
    EXPECT_EQ(test_support::ReadFile("windows.txt"), TenTimes("Столица Франции?\r\n1) Париж\r\n#1\r\n"));

    const CheckerRun back = RunChecker({"--convert", "vopros3-utf8.txt", "-o", "vopros3.txt", "--force"});
    EXPECT_EQ(back.status, 0) << back.out << back.err;
    EXPECT_EQ(test_support::ReadFile("vopros3.txt"), expected_);

    // The request is answered with status 1 and no copy is made; the listing below has no second
    // "-utf8" name.
    const CheckerRun already = RunChecker({"--to-utf8", "vopros3-utf8.txt"});
    EXPECT_EQ(already.status, 1);
    EXPECT_EQ(already.out,
              "vopros3-utf8.txt: файл уже в UTF-8 — переводить его не нужно, его можно сразу открыть в редакторе\n");
    EXPECT_EQ(test_support::ListFolder(), "vopros3-utf8.txt vopros3.txt windows.txt ");
}

// The encodings offered when the guess may be wrong are those the command
// takes and converts from: each, added to the command as the teacher would,
// writes the file instead of being refused (--to-utf8 takes no --from
// utf-8, and a code page file read as UTF-8 would be all malformed bytes).
TEST_F(ConvertProgramTest, EveryEncodingOfferedIsOneTheCommandTakes) {
    struct OfferCase {
        const char* name;
        std::string file;
        std::vector<std::string> args;
        std::vector<std::string> offered;  // the words after each --from, in order
    };
    // ASCII files expect no offer, as another code page would read them the same. A code page file
    // is offered the other code page where that reading can be converted. UTF-8 text with Russian
    // letters is plain enough to need no offer.
    const std::vector<OfferCase> cases = {
        {"Cp866ToUtf8", expected_, {"--to-utf8", "q.txt"}, {"cp1251"}},
        {"Windows1251ToUtf8", toolstest::Windows1251("Столица Франции?\r\n#1\r\n"), {"--to-utf8", "q.txt"}, {"cp866"}},
        {"AsciiToUtf8", "Capital of France?\r\n#1\r\n", {"--to-utf8", "q.txt", "--crlf"}, {}},
        // Read as Windows-1251, this one has signs code page 866 lacks.
        {"Cp866Converted", expected_, {"--convert", "q.txt", "-o", "vopros2.txt"}, {}},
        {"Windows1251Converted", toolstest::Windows1251("Столица Франции?\n#1\n"), {"--convert", "q.txt"}, {"cp866"}},
        {"AsciiConverted", "Capital of France?\n#1\n", {"--convert", "q.txt"}, {}},
        {"Utf8IsPlain", utf8_, {"--convert", "q.txt"}, {}},
    };
    // The folder with only the teacher's file in it.
    const auto onlyTheFile = [](const std::string& file) {
        // Deletes whatever is in the current folder, so it may run only while the fixture's folder
        // is the current one.
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
        test_support::WriteFile("q.txt", file);
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier output has to go before each run: the commands have no --force and would be
        // refused over an existing file.
        onlyTheFile(c.file);
        const CheckerRun first = RunChecker(c.args);
        // Status 1 is allowed, because several of these texts have too few questions for a sound
        // bank.
        EXPECT_NE(first.status, 2) << first.out << first.err;
        // The offers stand in the first line, where the encoding is announced. Later lines may
        // print other commands and are left out.
        const std::string announced = first.out.substr(0, first.out.find('\n'));
        std::vector<std::string> offered;
        for (std::size_t at = announced.find("--from "); at != std::string::npos;
             at = announced.find("--from ", at + 1)) {
            // 7 is the length of "--from " with its space.
            const std::size_t word = at + 7;
            // The word ends at a space or at the closing bracket: "--from cp1251)" gives "cp1251".
            offered.push_back(announced.substr(word, announced.find_first_of(" )", word) - word));
        }
        EXPECT_EQ(offered, c.offered) << announced;
        for (const std::string& encoding : offered) {
            SCOPED_TRACE(encoding);
            onlyTheFile(c.file);
            // The advice is tried as the teacher would follow it: the same command with the two
            // words added at its end.
            std::vector<std::string> advised = c.args;
            advised.insert(advised.end(), {"--from", encoding});
            const CheckerRun again = RunChecker(advised);
            EXPECT_NE(again.status, 2) << again.out << again.err;
            EXPECT_EQ(again.err, "");
            // The line about written lines proves that a file was made, which the status alone
            // would not.
            EXPECT_NE(again.out.find(": записано "), std::string::npos) << again.out;
        }
    }
}

TEST_F(ConvertProgramTest, AnEmptyFileIsSaidToBeEmpty) {
    test_support::WriteFile("q.txt", "");
    const CheckerRun run = RunChecker({"--convert", "q.txt", "-o", "vopros2.txt"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // The emptiness is said first, in place of a guessed encoding, which would mean nothing for no
    // bytes.
    EXPECT_TRUE(run.out.starts_with("q.txt: файл пуст\n")) << run.out;
}

// Under a limit on a file's size (ulimit -f) the conversion is not cut
// off by the signal: the write fails, nothing is left under the name, and
// the message names the limit, not a full disk.
TEST_F(ConvertProgramTest, ALimitOnTheFileSizeIsNamedAsSuch) {
    // A question takes 32 bytes once converted. The ten of utf8_ would be 320 bytes and fit under
    // the limit of 1024; ten times as many make 3200 and do not.
    test_support::WriteFile("q.txt", TenTimes(utf8_));
    const CheckerRun run = test_support::RunTool(EXAM_CHECK_PROGRAM, {"--convert", "q.txt", "-o", "vopros2.txt"}, [] {
        // An ignored signal stays ignored in a started program, so the default is restored here.
        // By default SIGXFSZ ends the process, and the checker has to prevent that itself to
        // report the failed write.
        std::signal(SIGXFSZ, SIG_DFL);  // as a teacher's shell leaves it
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_EQ(run.err, "vopros2.txt: не удаётся записать: файл больше, чем разрешено: для файлов задан предел размера "
                       "(ulimit -f), место на диске тут ни при чём — попросите администратора поднять предел\n");
    // The part written before the limit is removed too, under the output name and under a
    // temporary one.
    EXPECT_EQ(test_support::ListFolder(), "q.txt ");
}

// The expected text is compared whole. One test adds the line about --help to it, another takes it
// as it is.
struct CommandCase {
    std::vector<std::string> args;
    std::string err;
};

TEST(ExamCheckProgramTest, AWrongCommandSaysWhatIsWrongInIt) {
    // The files a, b and x do not exist, yet the messages speak of the options: the command is
    // judged before a file is opened. 21 is the first number past the range of --questions.
    const std::vector<CommandCase> cases = {
        {{"--bogus"}, "exam-check: неизвестный ключ --bogus\n"},
        {{"--questions", "21", "x"}, "exam-check: после --questions нужно число вопросов теста, от 1 до 20\n"},
        {{"--questions"}, "exam-check: после --questions нужно число вопросов теста, от 1 до 20\n"},
        {{"--convert", "a", "-o"}, "exam-check: после -o нужно имя файла, в который записать перевод\n"},
        {{"--convert", "a", "--from", "koi8"},
         "exam-check: после --from нужна кодировка файла: utf-8, cp1251 или cp866 (а не «koi8»)\n"},
        {{"--convert"}, "exam-check: --convert переводит один файл за раз: укажите ровно один файл\n"},
        {{"--to-utf8", "a", "b"}, "exam-check: --to-utf8 переводит один файл за раз: укажите ровно один файл\n"},
        {{"--convert", "a", "--to-utf8"},
         "exam-check: --convert и --to-utf8 переводят в разные стороны: укажите что-то одно\n"},
        {{"--force", "x"},
         "exam-check: -o, --force, --from и --crlf относятся к переводу файла: добавьте --convert или --to-utf8\n"},
        {{"--convert", "a", "--questions", "10"},
         "exam-check: --questions нужен только для проверки; при переводе число вопросов берётся из имени файла\n"},
        {{"--convert", "a", "--crlf"},
         "exam-check: --crlf относится к --to-utf8: для программы концы строк всегда CR LF\n"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.err);
        const CheckerRun run = RunChecker(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err + "(подробнее: exam-check --help)\n");
    }
}

// Only a regular file or a new name takes the converted file; whatever else
// stands there is left as it was, even with --force.
TEST_F(ConvertProgramTest, ReplacesNothingButARegularFile) {
    test_support::WriteFile("q.txt", utf8_);
    // The link below points to this regular file, so writing through the link would show in its
    // content.
    test_support::WriteFile("target.txt", "kept");
    // A FIFO without a reader would also hold up a program that simply opened it for writing.
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
    ASSERT_EQ(::symlink("target.txt", "link.txt"), 0);
    ASSERT_EQ(::mkdir("folder.txt", 0755), 0);
    // The device node joins the list only when it could be made, and the listing at the end
    // depends on how many names there are.
    std::vector<std::string> names = {"fifo.txt", "link.txt", "folder.txt"};
    // As root, a device node of its own: /dev/full's numbers, in this folder.
    if (::geteuid() == 0 && ::mknod("full.txt", S_IFCHR | 0666, makedev(1, 7)) == 0) names.emplace_back("full.txt");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        struct stat before {};
        // lstat looks at the link itself. stat would follow it and describe target.txt.
        ASSERT_EQ(::lstat(name.c_str(), &before), 0);
        const CheckerRun run = RunChecker({"--convert", "q.txt", "-o", name, "--force"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, name + ": это не обычный файл, а папка, символьная ссылка, устройство или канал — перевод "
                                  "на его место не записывается; укажите после -o имя обычного файла\n");
        struct stat after {};
        ASSERT_EQ(::lstat(name.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // The same inode means the entry was not swapped for a new one, as renaming a temporary
        // file over it would do.
        EXPECT_EQ(after.st_ino, before.st_ino);
        const CheckerRun back = RunChecker({"--to-utf8", "q.txt", "--from", "cp866", "-o", name, "--force"});
        EXPECT_EQ(back.status, 2) << back.out;
    }
    EXPECT_EQ(test_support::ReadFile("target.txt"), "kept");
    EXPECT_EQ(test_support::ListFolder(), names.size() == 4 ? "fifo.txt folder.txt full.txt link.txt q.txt target.txt "
                                                               : "fifo.txt folder.txt link.txt q.txt target.txt ")
        << "no temporary file left";
}

// A device, a FIFO with no writer or a file far larger than any question file
// is refused at once, never read without end.
TEST(ExamCheckProgramTest, ReadsOnlyRegularFilesOfASensibleSize) {
    const test_support::TempFolder folder;
    // The FIFO has a section's name and no writer: a plain open for reading would wait without
    // end.
    ASSERT_EQ(::mkfifo("vopros2.txt", 0644), 0);
    {
        const int fd = ::open("big.txt", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Setting the length gives 17 MB, one above the limit in the message, without writing the
        // data.
        ASSERT_EQ(::ftruncate(fd, 17 * 1024 * 1024), 0);
        ::close(fd);
    }
    // For reading, a link is judged by what it leads to, here a device that would supply zeros
    // without end.
    ASSERT_EQ(::symlink("/dev/zero", "zero.txt"), 0);
    const std::string notRegular =
        ": не удаётся прочитать: это не обычный файл, а устройство, канал или сокет; файл вопросов должен быть обычным "
        "файлом\n";
    const std::string tooLarge =
        ": не удаётся прочитать: файл больше 16 МБ, а файлы вопросов не бывают такими большими; проверьте, тот ли это "
        "файл\n";
    // The same refusals hold for checking and for both conversions, so no mode reads such a file
    // by another way.
    const std::vector<CommandCase> cases = {
        {{"/dev/zero"}, "/dev/zero" + notRegular},
        {{"zero.txt"}, "zero.txt" + notRegular},
        {{"vopros2.txt"}, "vopros2.txt" + notRegular},
        {{"big.txt"}, "big.txt" + tooLarge},
        {{"--convert", "big.txt", "-o", "vopros1.txt"}, "big.txt" + tooLarge},
        {{"--convert", "zero.txt", "-o", "vopros1.txt"}, "zero.txt" + notRegular},
        {{"--to-utf8", "vopros2.txt"}, "vopros2.txt" + notRegular},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.err);
        const CheckerRun run = RunChecker(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
    }
    // vopros1.txt is not in the list: the conversions stopped before making their output.
    EXPECT_EQ(test_support::ListFolder(), "big.txt vopros2.txt zero.txt ");
}

// A check that needs more memory than there is ends with a line and status
// 2, not with an abort: here five million questions without an answer digit
// under a small address space.
TEST(ExamCheckProgramTest, RunningOutOfMemoryEndsWithStatusTwo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GCC announces these sanitizers by macros, Clang through __has_feature. That test has its own
    // nested #if, because a compiler without __has_feature could not parse the call in the same
    // condition.
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit a small address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit a small address space";
#endif
#endif
    const test_support::TempFolder folder;
    std::string file;
    // Three bytes a question make 15,000,000, just under the 16 MB limit. About six million would
    // be refused as too large before memory ran short.
    for (int k = 0; k < 5'000'000; ++k) file += "#\r\n";
    test_support::WriteFile("vopros2.txt", file);
    // 200 MB shared by five million questions leaves less than 42 bytes for each, the program
    // itself included, so storing the findings has to fail.
    const CheckerRun run = RunChecker({"vopros2.txt"}, 200u * 1024 * 1024);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "exam-check: не хватило памяти; закройте другие программы или проверяйте файлы по одному\n");
}

// Windows Notepad's "Unicode" is UTF-16: one line saying so and what to do,
// for the check and the conversion alike, instead of a screen of findings.
TEST(ExamCheckProgramTest, AFileInUtf16IsNamedAsSuch) {
    const test_support::TempFolder folder;
    // The length is given because the zero bytes would otherwise end the string early. "\0" and
    // "1" are separate literals, as "\01" would be read as one octal escape.
    const std::string utf16le = Bytes("\xFF\xFE", std::string("#\0" "1\0\r\0\n\0", 8));
    // Without a mark, the zero bytes and their places have to give the encoding away. The first 18
    // bytes are nine characters, among them Russian letters whose high byte is 4 and not 0.
    const std::string withoutMark = Bytes(std::string("\x21\x04\x3E\x04 \0\x31\0\x29\0 \0\x30\x04\r\0\n\0", 18),
                                          std::string("#\0" "1\0\r\0\n\0", 8));
    const std::string bigEndian = Bytes("\xFE\xFF", std::string("\0#\0" "1\0\r\0\n", 8));
    for (const std::string& file : {utf16le, withoutMark, bigEndian}) {
        test_support::WriteFile("vopros2.txt", file);
        const std::string line =
            "vopros2.txt: файл сохранён в кодировке UTF-16 (в Блокноте Windows она называется «Юникод»), а такой "
            "файл не читают ни программа, ни exam-check --convert; сохраните файл заново в кодировке UTF-8 и "
            "переведите: mv -n vopros2.txt moi-vopros2.txt && exam-check --convert moi-vopros2.txt -o vopros2.txt\n";
        const CheckerRun check = RunChecker({"vopros2.txt"});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.out, line);
        // --force is given and the input is the target, so only the recognition of UTF-16 keeps
        // the file from being replaced.
        const CheckerRun convert = RunChecker({"--convert", "vopros2.txt", "-o", "vopros2.txt", "--force"});
        EXPECT_EQ(convert.status, 1);
        EXPECT_EQ(convert.out, line);
        EXPECT_EQ(test_support::ReadFile("vopros2.txt"), file) << "nothing written";
    }
    // Zero bytes on both sides of every pair are no UTF-16.
    test_support::WriteFile("zeros.txt", std::string(64, '\0'));
    // Just the wording is checked: the file may be found faulty, but not called UTF-16.
    EXPECT_EQ(RunChecker({"zeros.txt"}).out.find("UTF-16"), std::string::npos);
}

}  // namespace
