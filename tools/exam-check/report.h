// The checker's messages to the teacher, in Russian (UTF-8 on the terminal):
// one line "file:line: message" per problem and a summary line per file.
// Each message says what is wrong, what it does to a test, and what to do.
#pragma once

#include <string>
#include <string_view>

#include "tools/exam-check/bank_check.h"

namespace examcheck {

std::string ProblemLine(std::string_view file, const Problem& problem, const BankCheck& check);
std::string SummaryLine(std::string_view file, const BankCheck& check);

// The command that turns the file into one the program reads, to be copied:
// in place for a section's own file, else into vopros1.txt beside it (with
// a word that 1 stands for the section's number).
std::string ConvertCommand(std::string_view file);

// One character as UTF-8, for the messages.
std::string Utf8(char32_t ch);

}  // namespace examcheck
