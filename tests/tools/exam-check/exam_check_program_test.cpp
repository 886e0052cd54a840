// The exam-check program itself, run as a subprocess: its output lines, its
// exit status, and the files it writes or leaves alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/folder.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tools/common/plural.h"
#include "tui/cp866.h"

namespace {

using testing_support::Bytes;

struct CheckerRun {
    int status = -1;
    std::string out;
    std::string err;
};

void ReadInto(int fd, std::string& text) {
    std::array<char, 4096> block{};
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got > 0) text.append(block.data(), static_cast<std::size_t>(got));
}

// Runs exam-check with the arguments in the current directory.
CheckerRun RunChecker(std::vector<std::string> args) {
    args.insert(args.begin(), EXAM_CHECK_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::array<int, 2> out{}, err{};
    if (::pipe(out.data()) != 0 || ::pipe(err.data()) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    CheckerRun run;
    std::array<pollfd, 2> watched{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    int open = 2;
    while (open > 0 && ::poll(watched.data(), watched.size(), 10000) > 0) {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            const std::size_t before = i == 0 ? run.out.size() : run.err.size();
            ReadInto(watched[i].fd, i == 0 ? run.out : run.err);
            if ((i == 0 ? run.out.size() : run.err.size()) == before) {  // end of its output
                ::close(watched[i].fd);
                watched[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool HasLineStarting(const std::string& text, const std::string& start) {
    return text.starts_with(start) || text.find("\n" + start) != std::string::npos;
}

const std::string SoundBank = Bytes(tui::Cp866("Столица Франции?"), "\r\n", tui::Cp866("1) Париж"), "\r\n#1\r\n");

TEST(ExamCheckProgramTest, SampleBanksFolderIsSound) {
    const CheckerRun run = RunChecker({EXAM_SAMPLE_BANKS_DIR});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (int section = 1; section <= 7; ++section)
        EXPECT_TRUE(HasLineStarting(run.out, std::string(EXAM_SAMPLE_BANKS_DIR) + "/vopros" +
                                                 std::to_string(section) + ".txt: в файле "))
            << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(ExamCheckProgramTest, ReportsEachFaultAsFileLineMessageWithTheStatus) {
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        const testing_support::TempFolder folder;
        testing_support::WriteFile("bank.txt", c.file);
        const CheckerRun run = RunChecker({"--questions", std::to_string(c.asked), "bank.txt"});
        EXPECT_EQ(run.status, c.sound ? 0 : 1) << run.out << run.err;
        for (const toolstest::ExpectedProblem& p : c.problems)
            EXPECT_TRUE(HasLineStarting(run.out, "bank.txt:" + std::to_string(p.line) + ": ")) << run.out;
        EXPECT_NE(run.out.find(c.phrase), std::string::npos) << run.out;
        const std::string counted = tools::Counted(static_cast<std::uint64_t>(c.questions), tools::nouns::Question);
        EXPECT_TRUE(HasLineStarting(run.out, "bank.txt: в файле " + counted) ||
                    HasLineStarting(run.out, "bank.txt: после перевода в файле " + counted))
            << run.out;
    }
}

TEST(ExamCheckProgramTest, TakesTheQuestionCountFromTheSectionName) {
    const testing_support::TempFolder folder;
    std::string ten;
    for (int k = 0; k < 10; ++k) ten += SoundBank;
    testing_support::WriteFile("vopros2.txt", ten);
    testing_support::WriteFile("vopros6.txt", ten);
    testing_support::WriteFile("other.txt", ten);
    const CheckerRun run = RunChecker({"vopros2.txt", "vopros6.txt", "other.txt"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(HasLineStarting(run.out, "vopros2.txt: в файле 10 вопросов, тест задаёт 10 — в порядке\n"))
        << run.out;
    EXPECT_TRUE(HasLineStarting(run.out,
                                "vopros6.txt: в файле 10 вопросов, а тест задаёт 20: вместо недостающих вопросов ученик "
                                "увидит пустые панели, ответить на них правильно нельзя; допишите вопросы — 1 ошибка\n"))
        << run.out;
    EXPECT_TRUE(HasLineStarting(run.out,
                                "other.txt: имя файла не vopros1.txt … vopros7.txt, поэтому файл проверен для теста из "
                                "10 вопросов; для разделов 1 и 6 (20 вопросов) добавьте --questions 20\n"))
        << run.out;
    EXPECT_TRUE(HasLineStarting(run.out, "other.txt: в файле 10 вопросов, тест задаёт 10 — в порядке\n")) << run.out;
}

TEST(ExamCheckProgramTest, FilesThatCannotBeReadGiveStatusTwo) {
    const testing_support::TempFolder folder;
    const CheckerRun missing = RunChecker({"vopros3.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vopros3.txt: не удаётся прочитать: нет такого файла\n");

    ASSERT_EQ(::mkdir("lesson", 0755), 0);
    const CheckerRun empty = RunChecker({"lesson"});
    EXPECT_EQ(empty.status, 2) << "a folder without any question file";

    testing_support::WriteFile("lesson/vopros3.txt", SoundBank);
    const CheckerRun oneSection = RunChecker({"--questions", "1", "lesson"});
    EXPECT_EQ(oneSection.status, 0) << "a lesson needs only the files of its sections\n" << oneSection.out;
    EXPECT_TRUE(HasLineStarting(oneSection.out, "lesson/vopros1.txt: замечание: файла нет")) << oneSection.out;

    ASSERT_EQ(::mkdir("lesson/vopros5.txt", 0755), 0);
    const CheckerRun directory = RunChecker({"--questions", "1", "lesson"});
    EXPECT_EQ(directory.status, 2);
    EXPECT_NE(directory.err.find("lesson/vopros5.txt: не удаётся прочитать: это папка, а не файл"), std::string::npos)
        << directory.err;
}

TEST(ExamCheckProgramTest, WrongCommandsGiveStatusTwo) {
    EXPECT_EQ(RunChecker({"--bogus"}).status, 2);
    EXPECT_EQ(RunChecker({"--questions", "21", "x"}).status, 2);
    EXPECT_EQ(RunChecker({"--convert"}).status, 2);
    EXPECT_EQ(RunChecker({"--force", "x"}).status, 2) << "--force only goes with --convert";
    const CheckerRun help = RunChecker({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Код завершения"), std::string::npos);
}

class ConvertProgramTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder_;
    const std::string utf8_ = "Столица Франции?\n1) Париж\n#1\n";
    const std::string expected_ = SoundBank;
};

TEST_F(ConvertProgramTest, WritesTheFileNameWithDot866) {
    testing_support::WriteFile("q.txt", utf8_);
    const CheckerRun run = RunChecker({"--convert", "q.txt"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(testing_support::ReadFile("q.txt.866"), expected_);
    EXPECT_EQ(testing_support::ReadFile("q.txt"), utf8_) << "the input stays as it was";
    EXPECT_EQ(testing_support::ListFolder(), "q.txt q.txt.866 ") << "no temporary file left";
}

TEST_F(ConvertProgramTest, NeverOverwritesWithoutForce) {
    testing_support::WriteFile("q.txt", "\xEF\xBB\xBF" + utf8_);
    testing_support::WriteFile("vopros4.txt", "old");
    const CheckerRun refused = RunChecker({"--convert", "q.txt", "-o", "vopros4.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("vopros4.txt: файл уже есть"), std::string::npos) << refused.out;
    EXPECT_EQ(testing_support::ReadFile("vopros4.txt"), "old");

    const CheckerRun forced = RunChecker({"--convert", "q.txt", "-o", "vopros4.txt", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.out << forced.err;
    EXPECT_EQ(testing_support::ReadFile("vopros4.txt"), expected_);

    const CheckerRun overItself = RunChecker({"--convert", "q.txt", "-o", "q.txt"});
    EXPECT_EQ(overItself.status, 1);
    EXPECT_EQ(testing_support::ReadFile("q.txt"), "\xEF\xBB\xBF" + utf8_);
    const CheckerRun overItselfForced = RunChecker({"--convert", "q.txt", "-o", "q.txt", "--force"});
    EXPECT_EQ(overItselfForced.status, 0);
    EXPECT_EQ(testing_support::ReadFile("q.txt"), expected_);
    EXPECT_EQ(testing_support::ListFolder(), "q.txt vopros4.txt ") << "no temporary file left";
}

TEST_F(ConvertProgramTest, RefusesCharactersCodePage866LacksAndWritesNothing) {
    testing_support::WriteFile("q.txt", "Что такое\n«бит»?\n#1\n");
    const CheckerRun run = RunChecker({"--convert", "q.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLineStarting(run.out, "q.txt:2:1: символа ««» (U+00AB) нет в кодовой странице 866")) << run.out;
    EXPECT_TRUE(HasLineStarting(run.out, "q.txt:2:5: символа «»» (U+00BB)")) << run.out;
    EXPECT_EQ(testing_support::ListFolder(), "q.txt ");
}

TEST_F(ConvertProgramTest, ConvertsWindows1251AndTheResultChecksSound) {
    testing_support::WriteFile("w.txt", toolstest::Windows1251(utf8_));
    const CheckerRun run = RunChecker({"--convert", "w.txt", "-o", "vopros3.txt"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("кодировка Windows-1251"), std::string::npos) << run.out;
    EXPECT_EQ(testing_support::ReadFile("vopros3.txt"), expected_);
    EXPECT_EQ(RunChecker({"--questions", "1", "vopros3.txt"}).status, 0);
}

TEST_F(ConvertProgramTest, AMissingInputGivesStatusTwo) {
    const CheckerRun run = RunChecker({"--convert", "none.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(testing_support::ListFolder(), "");
}

}  // namespace
