#include "tui/program_exit.h"

#include <cstdlib>
#include <string>

#include "tui/backend.h"
#include "tui/console.h"
#include "tui/console_state.h"

namespace tui {

namespace {

ReleaseHook releaseHook = nullptr;

// Written once, on the way out: every line whole, however many there are.
std::string leavingNotes;

// The noted lines, then `message` on a line of its own.
std::string StandardErrorLines(std::string_view message) {
    std::string lines(leavingNotes);
    lines += message;
    if (!lines.empty() && lines.back() != '\n') lines += '\n';
    return lines;
}

// Every way out ends here. A back end's Leave never returns, but through the
// virtual call GCC cannot tell, so the abort (never reached) says it.
[[noreturn]] void Leave(int status, std::string_view report, std::string_view message) {
    CurrentBackend().Leave(status, report, StandardErrorLines(message));
    std::abort();
}

}  // namespace

void SetReleaseHook(ReleaseHook hook) { releaseHook = hook; }

void NoteOnLeaving(std::string_view line) {
    std::string whole(line);
    whole += '\n';
    if (leavingNotes.find(whole) == std::string::npos) leavingNotes += whole;
}

void ClearLeavingNotes() { leavingNotes.clear(); }

void ReleaseTickHandler() noexcept {
    if (releaseHook) releaseHook();
}

void LeaveWithReport(int status, std::string_view report, std::string_view message) {
    ReleaseTickHandler();
    Leave(status, report, message);
}

void Break() {
    ReleaseTickHandler();
    detail::Console.keys.Clear();
    WriteText("^C");
    WriteLineEnd();
    Present();
    Leave(255, {}, {});
}

void EndProgram(int status) {
    Present();
    Leave(status, {}, {});
}

}  // namespace tui
