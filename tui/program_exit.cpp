#include "tui/program_exit.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "tui/backend.h"
#include "tui/console.h"
#include "tui/console_state.h"
#include "base/text.h"

namespace tui {

namespace {

ReleaseHook releaseHook = nullptr;

Text<1024> leavingNotes;

// The noted lines, then `message` on a line of its own.
std::string StandardErrorLines(std::string_view message) {
    std::string lines(leavingNotes.View());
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
    if (leavingNotes.View().find(whole) == std::string_view::npos) leavingNotes.Append(whole);
}

void ClearLeavingNotes() { leavingNotes.Clear(); }

void ReleaseTickHandler() noexcept {
    if (releaseHook) releaseHook();
}

std::string FormatRunError(std::uint16_t code, ErrorPlace place) {
    std::array<char, 64> text{};
    const int n = std::snprintf(text.data(), text.size(), "Runtime error %03u at %04X:%04X!\n",
                                static_cast<unsigned>(code), static_cast<unsigned>(place.segment),
                                static_cast<unsigned>(place.offset));
    return std::string(text.data(), static_cast<std::size_t>(n));
}

void RunError(std::uint16_t code, ErrorPlace place, std::string_view message) {
    ReleaseTickHandler();
    Leave(code, FormatRunError(code, place), message);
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
