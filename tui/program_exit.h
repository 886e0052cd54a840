// The program's ways out: the normal end, the run-time error report of a
// failed file operation, and the break key. Each gives the terminal back
// before the process ends; the report and the break, which may come while a
// tick handler of the program's is attached, first release it (through the
// release hook).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tui {

// The place named in a run-time error report, shown as SSSS:OOOO.
struct ErrorPlace {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// Called first by RunError and Break. The exam clock registers one that
// attaches the saved tick handler again.
using ReleaseHook = void (*)() noexcept;
void SetReleaseHook(ReleaseHook hook);
void ReleaseTickHandler() noexcept;

// A line for standard error that waits for the program's end, when the
// terminal has been given back (a line written while the screen is shown
// would land in the middle of it). The same line noted twice is written once.
void NoteOnLeaving(std::string_view line);
// Forgets the noted lines, as at program start (for tests).
void ClearLeavingNotes();

// "Runtime error 002 at 0001:0010!" and a line end.
std::string FormatRunError(std::uint16_t code, ErrorPlace place);

// Ends the program with status `code` after writing the report on standard
// output; `message`, if any, goes to standard error as one more line.
[[noreturn]] void RunError(std::uint16_t code, ErrorPlace place, std::string_view message = {});

// The break key: waiting keys are dropped, "^C" and a line end are written at
// the cursor, and the program ends with status 255.
[[noreturn]] void Break();

// The normal end with `status`: shows the last frame and gives the terminal back.
[[noreturn]] void EndProgram(int status);

}  // namespace tui
