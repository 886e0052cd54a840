#include "tui/terminal/terminal_colours.h"

#include <string_view>

namespace tui::terminal {

namespace {

// The palette change a kind of terminal takes and gives back; none for the
// kinds that take no OSC 4 (Konsole), cannot reset it (rxvt-unicode), reset
// it to other colours than the user's (mlterm), stand between the program
// and the terminal (tmux, GNU screen) or are not known.
PaletteChange PaletteChangeOf(TerminalKind kind) {
    switch (kind) {
        case TerminalKind::LinuxConsole: return {LinuxConsoleVgaPalette.View(), esc::LinuxResetPalette};
        case TerminalKind::Xterm:
        case TerminalKind::Vte:
        case TerminalKind::St:
        case TerminalKind::Alacritty:
        case TerminalKind::Kitty: return {Osc4VgaPalette.View(), Osc104EachEntry.View()};
        case TerminalKind::Tmux:
        case TerminalKind::GnuScreen:
        case TerminalKind::Konsole:
        case TerminalKind::Rxvt:
        case TerminalKind::Mlterm:
        case TerminalKind::Unknown: return {};
    }
    return {};
}

ColourMode ModeOf(std::string_view colorterm, std::string_view term) {
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourMode::TrueColour;
    if (term.find("256color") != std::string_view::npos) return ColourMode::Palette256;
    return ColourMode::Ansi16;
}

}  // namespace

ColourMode ChooseColourMode(const char* colorterm, const char* term) {
    return ModeOf(colorterm ? colorterm : "", term ? term : "");
}

ColourSetup ChooseColours(const TerminalEnvironment& environment) {
    const ColourMode mode = ModeOf(environment.colorterm, environment.term);
    if (mode != ColourMode::Ansi16) return {mode, {}};  // the palette's first 16 entries are not used
    const PaletteChange palette = PaletteChangeOf(RecogniseTerminal(environment));
    if (palette.set.empty()) return {ColourMode::Ansi16OwnPalette, {}};
    return {ColourMode::Ansi16, palette};
}

}  // namespace tui::terminal
