#include "tui/terminal/terminal_colours.h"

#include <array>
#include <string_view>

namespace tui::terminal {

namespace {

// Terminals known to take OSC 4 and OSC 104, by the start of the TERM they set.
constexpr std::array<std::string_view, 8> OscPaletteTerminals = {"xterm", "rxvt", "vte",      "gnome",
                                                                 "konsole", "mlterm", "alacritty", "st-"};

bool TakesOscPalette(std::string_view term) {
    if (term == "st") return true;
    for (const std::string_view family : OscPaletteTerminals)
        if (term.substr(0, family.size()) == family) return true;
    return false;
}

}  // namespace

ColourMode ChooseColourMode(const char* colorterm, const char* term) {
    const std::string_view announced = colorterm ? colorterm : "";
    if (announced == "truecolor" || announced == "24bit") return ColourMode::TrueColour;
    const std::string_view name = term ? term : "";
    if (name.find("256color") != std::string_view::npos) return ColourMode::Palette256;
    return ColourMode::Ansi16;
}

ColourSetup ChooseColours(const char* colorterm, const char* term, bool linuxConsole) {
    const ColourMode mode = ChooseColourMode(colorterm, term);
    if (mode != ColourMode::Ansi16) return {mode, {}};  // the palette's first 16 entries are not used
    if (linuxConsole) return {ColourMode::Ansi16, {LinuxConsoleVgaPalette.View(), esc::LinuxResetPalette}};
    if (TakesOscPalette(term ? term : "")) return {ColourMode::Ansi16, {Osc4VgaPalette.View(), esc::OscResetPalette}};
    return {ColourMode::Ansi16OwnPalette, {}};
}

}  // namespace tui::terminal
