// --help and --version of the four programs, run as a teacher runs them:
// status 0, the text on standard output and nothing on standard error; the
// version is one line "<program> <version>"; the help says how to ask for
// the version and what the exit statuses mean, and every line of it fits the
// terminal it is read in.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/version.h"
#include "tests/support/child_process.h"

namespace {

// The widest line a help may have: one column stays free, so that no
// terminal that wraps at its last column leaves a blank line after it.
constexpr std::size_t WidestHelpLine = 79;

struct Program {
    const char* name;
    const char* path;
};

const std::vector<Program> Programs = {
    {"exam", EXAM_PROGRAM_PATH},
    {"exam-check", EXAM_CHECK_PROGRAM_PATH},
    {"exam-journal", EXAM_JOURNAL_PROGRAM_PATH},
    {"exam-lesson", EXAM_LESSON_PROGRAM_PATH},
};

std::size_t Characters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    return count;
}

TEST(EveryProgram, AnswersVersionWithOneLine) {
    for (const Program& program : Programs) {
        for (const char* asked : {"--version", "-V"}) {
            SCOPED_TRACE(std::string(program.name) + " " + asked);
            const test_support::ToolRun run = test_support::RunTool(program.path, {asked});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, std::string(program.name) + " " + std::string(exam::Version) + "\n");
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(EveryProgram, AnswersHelpInLinesThatFitTheTerminal) {
    for (const Program& program : Programs) {
        for (const char* asked : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(program.name) + " " + asked);
            const test_support::ToolRun run = test_support::RunTool(program.path, {asked});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.out.find("--version"), std::string::npos) << "the help names --version";
            EXPECT_NE(run.out.find("Код завершения"), std::string::npos) << "the help names the exit statuses";
            ASSERT_TRUE(run.out.ends_with("\n"));
            std::size_t number = 1;
            for (std::size_t at = 0, end = 0; at < run.out.size(); at = end + 1, ++number) {
                end = run.out.find('\n', at);
                const std::string_view line = std::string_view(run.out).substr(at, end - at);
                EXPECT_LE(Characters(line), WidestHelpLine) << "line " << number << ": " << line;
            }
        }
    }
}

}  // namespace
