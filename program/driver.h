// The test driver: one run of the program from the start screen to the end.
#pragma once

namespace exam {

// Identification, the questions under the time limit, scoring, the journal
// line and the result screen; or straight to the end after "Выход". Ends the
// program (status 0, or the error number of a failed file operation).
[[noreturn]] void RunExam();

}  // namespace exam
