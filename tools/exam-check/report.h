// The checker's messages to the teacher, in Russian (UTF-8 on the terminal):
// one line "file:line: message" per problem and a summary line per file.
// Each message says what is wrong, what it does to a test, and what to do.
#pragma once

#include <string>
#include <string_view>

#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/convert.h"

namespace examcheck {

std::string ProblemLine(std::string_view file, const Problem& problem, const BankCheck& check);
std::string SummaryLine(std::string_view file, const BankCheck& check);

// The command that turns the file into one the program reads, to be copied
// and run where the teacher stands. It never writes over the teacher's own
// text nor into a folder the teacher cannot or should not write (a system
// folder): a section's own file is first renamed moi-vopros<N>.txt and the
// program's file written from it; another name goes into vopros1.txt beside
// it (with a word that 1 stands for the section's number); beside a file in
// a system folder, into the current folder.
std::string ConvertCommand(std::string_view file);

// The command that brings an edited copy back under the name of the file it
// was made from (or vopros1.txt for another name, with the same word); into
// the current folder when that file stands in a system folder.
std::string ConvertBackCommand(std::string_view copy, std::string_view original);

// Conversion: "file:line:column: message" for a character put in plain
// signs, and for one that could not be converted.
std::string ReplacementLine(std::string_view file, const Replacement& replacement);
std::string RefusalLine(std::string_view file, const Unconvertible& refused, Encoding from);

}  // namespace examcheck
