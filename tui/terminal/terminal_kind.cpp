/*
 * Takes a snapshot of the environment variables that tell terminals apart, then sorts it into a
 * kind by a chain of tests where the first match wins. RecogniseTerminal looks only at the
 * snapshot it is given, so a hand-filled one works too. No state is kept between calls.
 */
#include "tui/terminal/terminal_kind.h"

#include <cstdlib>

namespace tui::terminal {

namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    // A string_view must not be built from null. The view points into the environment itself, so
    // changing that variable later can leave it dangling.
    return value ? value : "";
}

bool Set(std::string_view variable) { return !variable.empty(); }

// TERM is `name` or `name-` followed by a variant ("st-256color").
bool Names(std::string_view term, std::string_view name) {
    // The size test keeps the index in range; "stterm" fails for "st" because 't' follows, not
    // '-'.
    return term.starts_with(name) && (term.size() == name.size() || term[name.size()] == '-');
}

}  // namespace

TerminalEnvironment EnvironmentOfProcess(bool linuxConsole) {
    return {Variable("TERM"),          Variable("COLORTERM"),       Variable("TMUX"),
            Variable("STY"),           Variable("KONSOLE_VERSION"), Variable("XTERM_VERSION"),
            Variable("VTE_VERSION"),   Variable("MLTERM"),          linuxConsole};
}

TerminalKind RecogniseTerminal(const TerminalEnvironment& environment) {
    const std::string_view term = environment.term;
    if (environment.linuxConsole) return TerminalKind::LinuxConsole;
    if (Set(environment.tmux) || Names(term, "tmux")) return TerminalKind::Tmux;
    // A bare prefix, so "screen.xterm-256color" matches too; Names would reject its '.'.
    if (Set(environment.screenSession) || term.starts_with("screen")) return TerminalKind::GnuScreen;
    if (Set(environment.konsoleVersion) || Names(term, "konsole")) return TerminalKind::Konsole;
    // rxvt-unicode says so in COLORTERM ("rxvt", "rxvt-xpm") also where TERM is xterm.
    if (term.starts_with("rxvt") || environment.colorterm.starts_with("rxvt")) return TerminalKind::Rxvt;
    if (Names(term, "st") || Names(term, "stterm")) return TerminalKind::St;
    if (Set(environment.mlterm) || Names(term, "mlterm")) return TerminalKind::Mlterm;
    if (Names(term, "alacritty")) return TerminalKind::Alacritty;
    if (term == "xterm-kitty") return TerminalKind::Kitty;
    if (Set(environment.vteVersion) || Names(term, "vte") || Names(term, "gnome")) return TerminalKind::Vte;
    if (Set(environment.xtermVersion)) return TerminalKind::Xterm;
    return TerminalKind::Unknown;
}

}  // namespace tui::terminal
