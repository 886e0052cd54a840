// What the system's terminfo database says of a terminal, read from its
// compiled description (no library): only whether it can place the cursor,
// which a full-screen program cannot do without.
#pragma once

#include <optional>
#include <string_view>

namespace tui::terminal {

// Whether the description of terminal `term` has a cursor address (cup).
// Empty when no description is found: then nothing is known.
std::optional<bool> TerminfoCanPlaceCursor(std::string_view term);

// The same from the bytes of a compiled description; empty when they are
// none.
std::optional<bool> CompiledEntryCanPlaceCursor(std::string_view entry);

}  // namespace tui::terminal
