// The two things exam-check does: check question files, and convert one to
// the program's format. Each answers the exit status.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/exam-check/encoding.h"

namespace examcheck {

inline constexpr int StatusSound = 0;      // every file would work in a test; the file was converted
inline constexpr int StatusFaulty = 1;     // something would misbehave in a test; nothing converted
inline constexpr int StatusUnreadable = 2; // a file could not be read or written, or a wrong command

struct CheckRequest {
    std::vector<std::string> paths;  // folders (their vopros1.txt to vopros7.txt) and files; none: "."
    std::optional<int> questions;    // questions a test asks, for every file
};

struct ConvertRequest {
    std::string input;
    std::string output;                // empty: the input's name with ".866" appended
    bool force = false;                // replace an existing output
    std::optional<Encoding> from;      // empty: guessed
};

// The number of questions a test of the file asks, 20 or 10, when its name is
// vopros1.txt to vopros7.txt; nothing for any other name.
std::optional<int> QuestionsByName(const std::string& path);

int RunCheck(const CheckRequest& request, std::ostream& out, std::ostream& err);
int RunConvert(const ConvertRequest& request, std::ostream& out, std::ostream& err);

}  // namespace examcheck
