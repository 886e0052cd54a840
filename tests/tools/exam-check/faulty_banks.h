// Small question files, one per kind of fault the checker reports (and a few
// sound ones at the edges), with what the checker must find in each. Shared
// by the tests of the check itself and of the program's output.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/exam-check/bank_check.h"

namespace toolstest {

struct ExpectedProblem {
    examcheck::ProblemKind kind;
    std::uint32_t line;
    int question;  // 0 for the file as a whole
    bool inTest;
    friend bool operator==(const ExpectedProblem&, const ExpectedProblem&) = default;
};

// A measure the message of a problem names: the problem's place in the list,
// its amount and, for a terminator, the character after the '#' (0: any).
struct ExpectedAmount {
    std::size_t problem;
    std::size_t amount;
    char answer = 0;
};

struct BankCase {
    const char* name;
    std::string file;
    int asked;                              // questions the test asks
    std::vector<ExpectedProblem> problems;  // in the order of their lines
    int questions;                          // complete questions found
    bool sound;
    std::string phrase;                     // a piece of the first problem's message ("" for none)
    std::vector<ExpectedAmount> amounts = {};  // measures the messages name, where they matter
    std::optional<int> missing = {};           // questions shown blank, where it matters
    std::optional<bool> refused = {};          // the program refuses the file, where it matters
};

std::vector<BankCase> BankCases();

// Text in Windows-1251, from a UTF-8 literal (Russian letters and ASCII only).
std::string Windows1251(std::string_view utf8);

}  // namespace toolstest
