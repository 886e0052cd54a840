// The tools' command lines: one splitter of the words into operands and
// options, and what every tool may be asked besides its work (the help text,
// the version, or nothing it can take) with the one answer to each. Each tool
// keeps its own options, its request and the checks of what goes together.
#pragma once

#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tools {

// An option a tool takes: its spellings and whether the next word is its value.
struct OptionForm {
    std::string_view name;             // "--output"
    std::string_view shortName = {};  // "-o", or empty
    bool takesValue = false;
};

// One word of a command line, or an option with its value, as split.
struct CommandWord {
    enum class Kind { Operand, Option, Help, Version, Unknown };
    Kind kind = Kind::Operand;
    const OptionForm* option = nullptr;     // the option's form (Option)
    std::string_view text;                  // the operand, or the word as written (Option, Unknown)
    std::optional<std::string_view> value;  // an option's value; nothing when the line ends before it
};

// Splits the words after the tool's name, in order. A word not starting with
// '-' is an operand, and so is every word after "--" and a lone "-" when
// `dashIsOperand` (standard input or output); --help (-h) and --version (-V)
// are known to every tool; any other word with '-' is one of `options` or
// Unknown. An option that takes a value takes the next word, whatever it is.
std::vector<CommandWord> SplitCommandLine(std::span<const char* const> words, std::span<const OptionForm> options,
                                          bool dashIsOperand = true);
// The same for main's argument vector (its first word is the tool's name).
std::vector<CommandWord> SplitCommandLine(int argc, char** argv, std::span<const OptionForm> options,
                                          bool dashIsOperand = true);

struct ShowHelp {};
struct ShowVersion {};
struct BadCommand {
    std::string message;
};

// What a word every tool answers alike asks for: the help, the version, or
// a refusal of an unknown option; nothing for a word of the tool's own.
template <typename Command>
std::optional<Command> CommonRequest(const CommandWord& word) {
    if (word.kind == CommandWord::Kind::Help) return ShowHelp{};
    if (word.kind == CommandWord::Kind::Version) return ShowVersion{};
    if (word.kind == CommandWord::Kind::Unknown) return BadCommand{"неизвестный ключ " + std::string(word.text)};
    return std::nullopt;
}

// The refusal of an option written last, without the value it takes.
inline BadCommand ValueMissing(const CommandWord& word) {
    return BadCommand{std::string(word.text) + ": после него нужно значение"};
}

// For a command of those three kinds: the help on standard output, the
// version line ("<tool> <version>"), or the message on standard error with
// where to read more; gives the status to end with (`done`, or `refused` for
// a bad command). Empty for a command of the tool's own work.
template <typename Command>
std::optional<int> AnswerCommonRequest(const Command& command, std::string_view tool, std::string_view help,
                                       std::string_view version, int done, int refused) {
    if (std::holds_alternative<ShowHelp>(command)) {
        std::cout << help;
        return done;
    }
    if (std::holds_alternative<ShowVersion>(command)) {
        std::cout << tool << " " << version << "\n";
        return done;
    }
    if (const auto* bad = std::get_if<BadCommand>(&command)) {
        std::cerr << tool << ": " << bad->message << "\n(подробнее: " << tool << " --help)\n";
        return refused;
    }
    return std::nullopt;
}

}  // namespace tools
