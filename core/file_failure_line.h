// The line in Russian that goes with the run-time error report of a failed
// file operation. The report on standard output stays as short as it always
// was ("Runtime error 002 at 0002:0010!"); this line, on standard error, tells
// the teacher which file, in which folder, what happened and what to do:
//   ball.txt: журнала нет в папке /home/u/lesson — создайте пустой файл ball.txt
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_outcome.h"
#include "core/run_error.h"

namespace exam {

// The line for error `number` at `place` on `file` in `folder`, without a
// line end; in a protected install the advice keeps the lesson's files
// closed to students. Bytes of the folder's name that could act on a
// terminal (control characters, bytes that are not UTF-8) are shown as '?'.
// The system's answer `systemError` (an errno, 0 when not known) is named in
// Russian where the number's line does not say it (see SystemAnswer).
std::string FileErrorLine(std::uint16_t number, ErrorPlace place, std::string_view file,
                          std::string_view folder, bool protectedInstall = false, int systemError = 0);

// "ответ системы: …", the Russian words for `systemError`, where the line of
// error `number` does not say them already (error 162 says nothing of what
// the system answered; 101 from a quota speaks of a full disk); empty where
// it does, or where the answer is not known (0).
std::string SystemAnswer(std::uint16_t number, int systemError);

// Stops the program with the report of the outcome's error at `place` and
// its line, for the file it names in the current folder: where another
// program held the journal's lock too long (LockHeld), the line that says
// so and that the result is not recorded; where the lesson's folder of
// pending results is missing or may not be used (PendingFolderRefused), the
// line that says why (`detail`) with the command that prepares it. A file
// that kept being replaced under its name (KeptReplaced) gets a note that
// says so first.
[[noreturn]] void StopOnFileError(const FileOutcome& outcome, ErrorPlace place);

// Why a line did not go in when the file kept being replaced under its name.
inline constexpr std::string_view KeptReplacedWords = "файл снова и снова заменяли другим, пока в него шла строка";

}  // namespace exam
