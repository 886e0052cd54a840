// The checker's messages to the teacher, in Russian (UTF-8 on the terminal):
// one line "file:line: message" per problem and a summary line per file.
#pragma once

#include <string>
#include <string_view>

#include "tools/exam-check/bank_check.h"

namespace examcheck {

std::string ProblemLine(std::string_view file, const Problem& problem, const BankCheck& check);
std::string SummaryLine(std::string_view file, const BankCheck& check);

}  // namespace examcheck
