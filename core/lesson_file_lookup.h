// Names of the lesson's files as they stand in the folder. A folder copied
// from a DOS disk holds VOPROS2.TXT and BALL.TXT where the program asks for
// vopros2.txt and ball.txt; DOS finds them, and so does the program.
#pragma once

#include <string_view>

#include "core/lesson_name_match.h"

namespace exam {

// The name under which the file `name` (lower case) stands in the current
// folder: `name` itself when a file of that very name is there, or when no
// name matches it ignoring case; otherwise the one name that matches it
// ignoring case (the first in byte order if several do). Every other name
// that matches is named on standard error when the program ends, so that the
// teacher knows which file was not read. A folder that cannot be listed
// gives `name` as it is.
LessonFileName FindLessonFile(std::string_view name);

}  // namespace exam
