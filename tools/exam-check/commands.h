// The two things exam-check does: check question files, and convert one to
// the program's format. Each answers the exit status.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/exam-check/convert.h"
#include "tools/exam-check/encoding.h"

namespace examcheck {

inline constexpr int StatusSound = 0;      // every file would work in a test; the file was converted and is sound
inline constexpr int StatusFaulty = 1;     // something would misbehave in a test; nothing converted, or the result is faulty
inline constexpr int StatusUnreadable = 2; // a file could not be read or written, or a wrong command

struct CheckRequest {
    std::vector<std::string> paths;  // folders (their vopros1.txt to vopros7.txt) and files; none: "."
    std::optional<int> questions;    // questions a test asks, for every file
};

struct ConvertRequest {
    std::string input;
    std::string output;                // empty: a name made from the input's
    bool force = false;                // replace an existing output
    std::optional<Encoding> from;      // empty: guessed
    bool toUtf8 = false;               // back to UTF-8 for editing, not to the program's format
    LineEndStyle lineEnds = LineEndStyle::LineFeed;  // of a file turned back to UTF-8
};

// The number of questions a test of the file asks, 20 or 10, when its name is
// vopros1.txt to vopros7.txt; nothing for any other name.
std::optional<int> QuestionsByName(const std::string& path);

// The questions a file of any other name is checked for, unless --questions
// gives the number.
inline constexpr int QuestionsOfOtherNames = 10;

int RunCheck(const CheckRequest& request, std::ostream& out, std::ostream& err);
// Converts to code page 866 and checks the result, or back to UTF-8.
int RunConvert(const ConvertRequest& request, std::ostream& out, std::ostream& err);

// The name a converted file gets when none is asked for: "x.txt.866" in code
// page 866, "x-utf8.txt" back in UTF-8.
std::string DefaultOutput(const ConvertRequest& request);

}  // namespace examcheck
