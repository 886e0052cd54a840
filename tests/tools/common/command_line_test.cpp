// The one splitter of the tools' command lines: operands, options with and
// without values, --help and --version, "--" and "-", and what it cannot take.
#include "tools/common/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tools/common/number.h"

namespace {

using Kind = tools::CommandWord::Kind;

// One form of each sort: a bare flag, an option with a value and a short name, and one with a
// value but an empty short name.
constexpr std::array<tools::OptionForm, 3> Options = {{
    {"--force"},
    {"--output", "-o", true},
    {"--from", "", true},
}};

// A split word written back as one short text: "O:x" an operand, "--output=v"
// an option with its value ("--output=" without one), "H", "V", "?:word".
std::string Shown(const tools::CommandWord& word) {
    // An option is shown by its long name even when the short one was typed, so "-o out.txt" reads
    // "--output=out.txt". The "(none)" mark keeps a missing value apart from an empty one, which
    // would read just "--output=".
    switch (word.kind) {
        case Kind::Operand: return "O:" + std::string(word.text);
        case Kind::Option:
            return std::string(word.option->name) +
                   (word.option->takesValue ? "=" + std::string(word.value.value_or("")) : "") +
                   (word.option->takesValue && !word.value ? "(none)" : "");
        case Kind::Help: return "H";
        case Kind::Version: return "V";
        case Kind::Unknown: return "?:" + std::string(word.text);
    }
    return "";
}

// The words as typed, without the tool's name, and the texts Shown should give for them in the
// same order.
struct SplitCase {
    std::vector<const char*> words;
    bool dashIsOperand;
    std::vector<std::string> split;
};

// "-h" and "-V" are recognised though Options doesn't list them. "--" yields no word itself and
// turns the rest into operands, so "--force" after it is "O:--force". A lone "-" is an operand or
// unknown as dashIsOperand says, and "--forced" doesn't match "--force" by its beginning.
TEST(CommandLine, WordsSplitIntoOperandsAndOptionsInTheirOrder) {
    const std::vector<SplitCase> cases = {
        {{}, true, {}},
        {{"a.txt", "b"}, true, {"O:a.txt", "O:b"}},
        {{"--force", "a.txt"}, true, {"--force", "O:a.txt"}},
        {{"-o", "out.txt", "in.txt"}, true, {"--output=out.txt", "O:in.txt"}},
        {{"--output", "--force"}, true, {"--output=--force"}},  // a value is the next word, whatever it is
        {{"a", "--from"}, true, {"O:a", "--from=(none)"}},
        {{"--help"}, true, {"H"}},
        {{"-h", "-V", "--version"}, true, {"H", "V", "V"}},
        {{"--bogus", "-x"}, true, {"?:--bogus", "?:-x"}},
        {{"--", "--force", "-"}, true, {"O:--force", "O:-"}},
        {{"-", "x"}, true, {"O:-", "O:x"}},
        {{"-", "x"}, false, {"?:-", "O:x"}},
        {{"--forced"}, true, {"?:--forced"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> split;
        for (const tools::CommandWord& word : tools::SplitCommandLine(c.words, Options, c.dashIsOperand))
            split.push_back(Shown(word));
        // The first word labels a failing case; the empty case has no front() to call, hence the
        // check.
        EXPECT_EQ(split, c.split) << (c.words.empty() ? "(no words)" : c.words.front());
    }
}

TEST(CommandLine, TheToolsNameIsNotAWord) {
    // Writable arrays, because argv holds char* and a string literal is const.
    std::array<char, 12> tool{"exam-check"};
    std::array<char, 8> help{"--help"};
    std::array<char*, 2> argv = {tool.data(), help.data()};
    // This overload takes argc and argv as main gets them: two entries go in, and one word comes
    // out.
    const auto split = tools::SplitCommandLine(2, argv.data(), Options);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split.front().kind, Kind::Help);
}

// The int stands for a tool's own command: CommonRequest fills in only the shared alternatives of
// the variant it is given.
TEST(CommandLine, EveryToolWordsHelpVersionAndUnknownAlike) {
    using Command = std::variant<int, tools::ShowHelp, tools::ShowVersion, tools::BadCommand>;
    const std::array<const char*, 4> words = {"--help", "--version", "--colour", "a"};
    const auto split = tools::SplitCommandLine(words, Options);
    // ASSERT, not EXPECT, since the lines below index four elements.
    ASSERT_EQ(split.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<tools::ShowHelp>(*tools::CommonRequest<Command>(split[0])));
    EXPECT_TRUE(std::holds_alternative<tools::ShowVersion>(*tools::CommonRequest<Command>(split[1])));
    const auto unknown = tools::CommonRequest<Command>(split[2]);
    ASSERT_TRUE(unknown && std::holds_alternative<tools::BadCommand>(*unknown));
    EXPECT_EQ(std::get<tools::BadCommand>(*unknown).message, "неизвестный ключ --colour");
    // An operand is no common request, so the result is empty and the tool has to handle the word
    // itself.
    EXPECT_FALSE(tools::CommonRequest<Command>(split[3]));
}

struct NumberCase {
    const char* text;
    int least, most;
    std::optional<int> number;
};

// Both bounds are allowed: 1 and 7 pass for 1 to 7, 0 and 8 don't. A leading zero is accepted, but
// a sign is not, so "-3" fails even where -5 to 7 would hold it. The eleven-digit case is refused,
// not wrapped into range.
TEST(NumberInRange, DigitsOnlyWithinTheBounds) {
    const std::vector<NumberCase> cases = {
        {"7", 1, 7, 7},      {"1", 1, 7, 1},     {"0", 1, 7, std::nullopt},  {"8", 1, 7, std::nullopt},
        {"07", 1, 7, 7},     {"", 1, 7, std::nullopt},   {"+3", 1, 7, std::nullopt}, {"-3", -5, 7, std::nullopt},
        {" 3", 1, 7, std::nullopt}, {"3 ", 1, 7, std::nullopt}, {"3a", 1, 7, std::nullopt},
        {"99999999999", 0, 100, std::nullopt}, {"20", 1, 20, 20}, {"0", 0, 20, 0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(tools::NumberInRange(c.text, c.least, c.most), c.number) << "«" << c.text << "»";
}

}  // namespace
