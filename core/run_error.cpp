/*
 * Builds the report line from the code and place, then leaves the program with it.
 */
#include "core/run_error.h"

#include <array>
#include <cstdio>

#include "tui/program_exit.h"

namespace exam {

std::string FormatRunError(std::uint16_t code, ErrorPlace place) {
    std::array<char, 64> text{};
    // The longest case, 65535 at FFFF:FFFF, takes 34 characters, so nothing is cut and n is the
    // length stored.
    const int n = std::snprintf(text.data(), text.size(), "Runtime error %03u at %04X:%04X!\n",
                                static_cast<unsigned>(code), static_cast<unsigned>(place.segment),
                                static_cast<unsigned>(place.offset));
    return std::string(text.data(), static_cast<std::size_t>(n));
}

void RunError(std::uint16_t code, ErrorPlace place, std::string_view message) {
    tui::LeaveWithReport(code, FormatRunError(code, place), message);
}

}  // namespace exam
