/*
 * Sorts command-line words into kinds in one left-to-right pass, leaving it to the caller to judge
 * them. The overload for main drops the tool's name and hands the rest to the span overload. The
 * results hold views of the words and pointers into the option table, so both must outlive them.
 */
#include "tools/common/command_line.h"

#include <algorithm>

namespace tools {

std::vector<CommandWord> SplitCommandLine(std::span<const char* const> words, std::span<const OptionForm> options,
                                          bool dashIsOperand) {
    using Kind = CommandWord::Kind;
    std::vector<CommandWord> split;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        CommandWord& next = split.emplace_back();
        next.text = word;
        if (optionsEnded || !word.starts_with('-') || (word == "-" && dashIsOperand)) {
            next.kind = Kind::Operand;
        } else if (word == "--") {
            // The marker itself leaves no entry: the one just added is taken back, and later words
            // become operands, even "--help".
            optionsEnded = true;
            split.pop_back();
        } else if (word == "--help" || word == "-h") {
            next.kind = Kind::Help;
        } else if (word == "--version" || word == "-V") {
            next.kind = Kind::Version;
        } else if (const auto form = std::ranges::find_if(
                       options, [&](const OptionForm& o) { return word == o.name || (!o.shortName.empty() && word == o.shortName); });
                   form != options.end()) {
            next.kind = Kind::Option;
            next.option = &*form;
            // Stepping `i` keeps the value from being split again: "-o --help" gives one option
            // with the value "--help".
            if (form->takesValue && i + 1 < words.size()) next.value = words[++i];
        } else {
            next.kind = Kind::Unknown;
        }
    }
    return split;
}

std::vector<CommandWord> SplitCommandLine(int argc, char** argv, std::span<const OptionForm> options,
                                          bool dashIsOperand) {
    const std::span<const char* const> words(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    return SplitCommandLine(words, options, dashIsOperand);
}

}  // namespace tools
