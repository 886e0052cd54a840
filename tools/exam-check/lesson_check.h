// Checking a lesson folder beyond its question files: which file the program
// takes for each name (files from DOS disks have upper-case names), and the
// journal: that it is there, a regular file, and writable the way the lesson
// is set up. In a protected lesson folder (group exam, made by exam-lesson)
// the group and modes of the folder and of every lesson file too.
#pragma once

#include <cstddef>
#include <optional>
#include <sys/types.h>
#include <ostream>
#include <string>
#include <string_view>

namespace examcheck {

// The file the program takes for `name` in the folder, as a path; notes on
// `out` when the name stands in another case or several names match.
std::string LessonFilePath(const std::string& folder, std::string_view name, std::ostream& out);

// The lab group when the folder is a protected lesson's (of that group):
// a file written there must get the lesson's group and modes.
std::optional<gid_t> ProtectedLessonFolder(const std::string& folder);

// The lab group's name when the file at `path` is of that group: a file of a
// protected lesson, which only the teachers in the group may read.
std::optional<std::string> ProtectedLessonGroup(const std::string& path);

struct FolderVerdict {
    int status = 0;       // the exit status the findings give
    std::size_t errors = 0;  // what would stop a student's test or open the answers
    std::optional<std::string> protectedGroup;  // the lab group of a protected lesson folder
};

// Checks the folder's journal, the way students reach it and, in a
// protected lesson folder, the protection; prints the findings.
FolderVerdict CheckLessonFolder(const std::string& folder, std::ostream& out, std::ostream& err);

// The command that prepares the folder for a protected install with the
// question files that stand in it (exam-lesson keeps the journal).
std::string PrepareCommand(const std::string& folder);

// The folder's last line: "в порядке" only when a student's test will
// start, run and record its line there; else the errors found in all.
std::string VerdictLine(const std::string& folder, const FolderVerdict& verdict);

}  // namespace examcheck
