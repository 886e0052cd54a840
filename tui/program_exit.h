// The program's ways out: the normal end, the end with a report (the
// run-time error report of a failed file operation, core/run_error.h), and
// the break key. Each gives the terminal back before the process ends; the
// report and the break, which may come while a tick handler of the
// program's is attached, first release it (through the release hook).
#pragma once

#include <cstdint>
#include <string_view>

namespace tui {

// Called first by LeaveWithReport and Break. The exam clock registers one that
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

// Ends the program with `status` once the tick handler is released and the
// terminal given back: `report` on standard output, the noted lines and
// `message`, if any, as one more line on standard error.
[[noreturn]] void LeaveWithReport(int status, std::string_view report, std::string_view message = {});

// The break key: waiting keys are dropped, "^C" and a line end are written at
// the cursor, and the program ends with status 255.
[[noreturn]] void Break();

// The normal end with `status`: shows the last frame and gives the terminal back.
[[noreturn]] void EndProgram(int status);

}  // namespace tui
