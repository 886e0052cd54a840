// Checking a lesson folder beyond its question files: which file the program
// takes for each name (files from DOS disks have upper-case names), and the
// journal: that it is there, a regular file, and writable the way the lesson
// is set up. In a protected lesson folder (group exam, made by exam-lesson)
// the group and modes of the folder and of every lesson file too.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace examcheck {

// The file the program takes for `name` in the folder, as a path; notes on
// `out` when the name stands in another case or several names match.
std::string LessonFilePath(const std::string& folder, std::string_view name, std::ostream& out);

// The lab group's name when the file at `path` is of that group: a file of a
// protected lesson, which only the teachers in the group may read.
std::optional<std::string> ProtectedLessonGroup(const std::string& path);

// Checks the folder's journal and, in a protected lesson folder, the
// protection; prints the findings and answers the exit status.
int CheckLessonFolder(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace examcheck
