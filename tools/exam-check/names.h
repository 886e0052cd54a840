// The names of a lesson's files and how paths are shown to the teacher.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/common/files.h"
#include "core/shell_word.h"

namespace examcheck {

// "vopros<N>.txt", the question file of section N as the program names it.
std::string SectionFileName(int section);

// The section whose question file the path names (its last part is
// vopros1.txt to vopros7.txt); nothing for any other name.
std::optional<int> SectionOfName(std::string_view path);

// What stands before a path's last part: "" or a folder with its '/'.
std::string_view FolderPart(std::string_view path);

using tools::BaseName;
using tools::InFolder;
using tools::ShownFolder;

using exam::ShellWord;

}  // namespace examcheck
