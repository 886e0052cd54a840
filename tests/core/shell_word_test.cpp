// A path in a command printed for the teacher to copy: the shell reads the
// word back as the same path, and never as an option of the command.
#include "core/shell_word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

TEST(ShellWord, TheShellReadsThePathBack) {
    struct WordCase {
        std::string path;
        std::string word;  // what the shell is given
        std::string read;  // what it hands the command
    };
    const std::vector<WordCase> cases = {
        {"/home/u/lesson", "/home/u/lesson", "/home/u/lesson"},
        {"урок/vopros1.txt", "урок/vopros1.txt", "урок/vopros1.txt"},
        {"/home/u/урок 7а", "'/home/u/урок 7а'", "/home/u/урок 7а"},
        {"it's $HOME", "'it'\\''s $HOME'", "it's $HOME"},
        {"a;b`c`|d&e", "'a;b`c`|d&e'", "a;b`c`|d&e"},
        {"*.txt", "'*.txt'", "*.txt"},
        {"~/lesson", "'~/lesson'", "~/lesson"},
        {"", "''", ""},
        // A name that begins with a dash is given as the same path in the
        // current folder, so the command does not take it for an option.
        {"-r", "./-r", "./-r"},
        {"--force урок", "'./--force урок'", "./--force урок"},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(exam::ShellWord(c.path), c.word);
        const test_support::ToolRun read = test_support::RunShellLine("printf '%s|' " + exam::ShellWord(c.path));
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, c.read + "|");
    }
}

}  // namespace
