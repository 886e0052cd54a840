// The program has no command line: a test needs nothing but the files of the
// current folder. Two arguments are answered all the same, as every Debian
// program answers them: --help and --version print their text on standard
// output and the program ends with 0 before it opens the terminal. Every other
// argument is ignored.
#pragma once

#include <span>
#include <string_view>

namespace exam {

enum class Information { None, Help, Version };

// The first of --help (-h) and --version (-V) among the arguments (argv
// without the program's name), or None.
Information RequestedInformation(std::span<const char* const> arguments);

// The text printed for it (UTF-8, ends with a line end); empty for None.
std::string_view InformationText(Information information);

// Writes the text on standard output: 0, or 1 when it cannot be written.
int PrintInformation(Information information);

}  // namespace exam
