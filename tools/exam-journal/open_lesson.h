// The line exam-journal puts at the top of its output when students can
// read files of a protected lesson it reads (a report left there, a backup
// of a question file): the teacher learns it where the results are looked
// at, not the student after a test.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace examjournal {

// For each folder of the files read (journals, answers records) that is a
// protected lesson's, one line naming what students can read there, the
// command that closes it and the check of the folder. Nothing when nothing
// is open.
void WarnOfOpenLessonFiles(const std::vector<std::string>& filesRead, std::ostream& out);

}  // namespace examjournal
