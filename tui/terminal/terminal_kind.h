// Which terminal the program runs in, as far as the back end needs to know:
// whether its 16-colour palette can be set and given back, and whether it
// erases in the current background. Told by what the environment says (TERM,
// COLORTERM and the variables each terminal sets of its own) and by the
// kernel for its own consoles. Where nothing is sure, the kind is unknown and
// the back end changes nothing it could not give back.
#pragma once

#include <cstdint>
#include <string_view>

namespace tui::terminal {

// What the environment says of the terminal; each field is empty when its
// variable is not set.
struct TerminalEnvironment {
    std::string_view term{};            // TERM
    std::string_view colorterm{};       // COLORTERM
    std::string_view tmux{};            // TMUX: inside tmux
    std::string_view screenSession{};   // STY: inside GNU screen
    std::string_view konsoleVersion{};  // KONSOLE_VERSION: Konsole
    std::string_view xtermVersion{};    // XTERM_VERSION: xterm itself
    std::string_view vteVersion{};      // VTE_VERSION: GNOME Terminal and the other VTE terminals
    std::string_view mlterm{};          // MLTERM: mlterm
    bool linuxConsole = false;        // a virtual console of the Linux kernel answers on the terminal
};

// The same read from the process's environment; `linuxConsole` as given.
TerminalEnvironment EnvironmentOfProcess(bool linuxConsole);

enum class TerminalKind : std::uint8_t {
    LinuxConsole,  // its own palette codes, ESC ] P and ESC ] R
    Tmux,          // a multiplexer between the program and the terminal: the
    GnuScreen,     //   palette the user sees is not the one it is told
    Konsole,       // takes no OSC 4
    Rxvt,          // rxvt-unicode: takes OSC 4 but no form of OSC 104
    Mlterm,        // OSC 104 gives an entry its built-in colour, not the one
                   //   its colour file sets (Debian's sets entry 8)
    Xterm,         // OSC 4, and OSC 104 ; n for each entry
    Vte,
    St,
    Alacritty,
    Kitty,
    Unknown,       // TERM=xterm alone says nothing sure: many terminals set it
};

// Recognises the terminal. A multiplexer is looked for first, since the
// variables of the terminal it runs in are still there; then the terminals
// whose palette cannot be given back, since their variables can be inherited
// by another terminal started from them, where that errs to the safe side.
TerminalKind RecogniseTerminal(const TerminalEnvironment& environment);

// Whether the terminal fills erased cells in the current background (what
// terminfo calls bce). GNU screen erases to its own default background
// unless told otherwise ("defbce on"), so there the renderer writes blanks
// out instead; tmux erases in the background.
constexpr bool ErasesInBackground(TerminalKind kind) { return kind != TerminalKind::GnuScreen; }

}  // namespace tui::terminal
