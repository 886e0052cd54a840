// The run-time error report of a failed file operation, the program's way
// out with the error number as its status: on standard output, as short as
// it always was, "Runtime error 002 at 0001:0010!", naming the place of the
// operation (core/error_places.h); the line that says what happened goes to
// standard error after it (core/file_failure_line.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exam {

// The place named in a run-time error report, shown as SSSS:OOOO.
struct ErrorPlace {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// "Runtime error 002 at 0001:0010!" and a line end.
std::string FormatRunError(std::uint16_t code, ErrorPlace place);

// Ends the program with status `code` after writing the report on standard
// output; `message`, if any, goes to standard error as one more line.
[[noreturn]] void RunError(std::uint16_t code, ErrorPlace place, std::string_view message = {});

}  // namespace exam
