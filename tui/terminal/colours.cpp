/*
 * Tries the richest colours first, so a matching COLORTERM wins whatever TERM says.
 */
#include "tui/terminal/colours.h"

#include <string_view>

namespace tui::terminal {

ColourMode ChooseColourMode(const char* colorterm, const char* term) {
    // Building a string_view from null is undefined, hence the fallback.
    const std::string_view announced = colorterm ? colorterm : "";
    if (announced == "truecolor" || announced == "24bit") return ColourMode::TrueColour;
    const std::string_view name = term ? term : "";
    // A substring test, so "xterm-256color" matches.
    if (name.find("256color") != std::string_view::npos) return ColourMode::Palette256;
    return ColourMode::Ansi16;
}

}  // namespace tui::terminal
