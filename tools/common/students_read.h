// What students can read in a protected lesson folder (one of the lab
// group): every file others may read and every folder inside they may open.
// In such a folder each file may hold question text, keys or results (a
// backup vopros2.txt~, an editor's .vopros2.txt.swp, VOPROS3.TXT from a DOS
// disk, a report, a copy), so none of them is theirs to read. exam-check
// names each with the command that closes it; exam-journal warns at the top
// of its output.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tools {

struct OpenEntry {
    std::string name;  // in the folder
    mode_t mode = 0;
    bool folder = false;
};

// The entries of `folder` open to others, in the order of their names: each
// regular file they may read, each folder they may list or enter. Symbolic
// links are not followed: what a link names is looked at where it lies.
std::vector<OpenEntry> OpenToOthers(const std::string& folder);

// The same when the folder is a protected lesson's (its group is the
// installed lab group), where no entry is the students'; nothing otherwise.
std::vector<OpenEntry> OpenToStudents(const std::string& folder);

// The command that closes entries to others, each path one shell word:
// "chmod o-rwx 'vopros2.txt~' razbor.html".
std::string CloseCommand(const std::vector<std::string>& paths);

}  // namespace tools
