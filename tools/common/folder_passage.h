// A closed folder on the way to a lesson, and what opening it for students
// to pass through (chmod o+x) would give away: once others may pass, they
// open by name every file in it they may read and enter every folder in it
// they may enter, list or no list. A home folder is opened that way as a
// rule (its list stays closed); a folder the teacher closed themselves
// often holds their own question files, answers and all.
#pragma once

#include <optional>
#include <string>

namespace tools {

// The first entry of `folder`, by name, that others could open by name once
// they may pass through it: a file they may read or a folder they may
// enter. `towards`, the next folder on the way to the lesson, does not
// count. Nothing when there is none or the folder cannot be listed.
std::optional<std::string> ReachableByName(const std::string& folder, const std::string& towards);

// The folder of lessons to use beside a closed folder that is to stay
// closed: "uroki" next to it ("/home/t/moi" gives "/home/t/uroki"), or
// "uroki-exam" when the closed folder is itself named uroki.
std::string LessonsFolderBeside(const std::string& closed);

// Whether `folder` is the user's home: $HOME, or the home of the user's
// entry in the user list.
bool IsHomeFolder(const std::string& folder);

}  // namespace tools
