// Paths in the commands the program's error lines and the tools print for
// the teacher to copy.
#pragma once

#include <string>
#include <string_view>

namespace exam {

// The path as a word a shell takes as it is: in single quotes when it holds
// a space or a sign the shell reads, and after "./" when it begins with a
// dash (which a command would take for an option).
std::string ShellWord(std::string_view path);

}  // namespace exam
