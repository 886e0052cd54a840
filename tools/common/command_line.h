// What every tool's command line may ask for besides its work: the help
// text, the version, or nothing it can take; and the one answer to each.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tools {

struct ShowHelp {};
struct ShowVersion {};
struct BadCommand {
    std::string message;
};

// The request an option every tool takes makes: --help (-h) or --version (-V).
template <typename Command>
std::optional<Command> CommonOption(std::string_view arg) {
    if (arg == "--help" || arg == "-h") return ShowHelp{};
    if (arg == "--version" || arg == "-V") return ShowVersion{};
    return std::nullopt;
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
