// The right answers of a question file, for tests that answer the real
// program: each question shown on the screen is looked up among the blocks
// of the file by its text lines, and its terminator gives the right answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct BankQuestion {
    std::vector<std::u32string> lines;  // the text lines, as the screen shows them
    int rightAnswer = 0;                // the terminator's digit 1 to 5; 0 when no answer is right
};

// The glyphs of a code page 866 text, and of a UTF-8 text (the pane's).
std::u32string FromCp866(std::string_view bytes);
std::u32string FromUtf8(std::string_view text);

// The first `count` question blocks of a question file (fewer when it ends
// before), split by the program's rules: a block ends at a line that begins
// with '#', or at an empty line when the last non-empty line began with '#'.
std::vector<BankQuestion> ReadQuestionBank(const std::filesystem::path& file, int count);

// The question text of a question screen: rows 3 to 20 inside the panel
// (columns 8 to 75), the panel's fill cut off, blank rows at the end dropped.
std::vector<std::u32string> ShownQuestionLines(const std::string& screen);

// The place in `bank` of the one block whose lines are shown; nothing when
// no block or more than one has them.
std::optional<std::size_t> FindQuestion(const std::vector<BankQuestion>& bank, const std::vector<std::u32string>& shown);

}  // namespace e2e
