// Text that anyone may have chosen (a folder's name, the name a process
// gives itself) shown on a teacher's terminal: every byte that is not part
// of a whole, printable UTF-8 character becomes '?', so that nothing of it
// can act on the terminal (C0 and C1 controls, DEL, bytes that are not
// UTF-8, a character cut short).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/cp866.h"

namespace exam {

// The length of the UTF-8 sequence that starts `text`, or 0 when it is not a
// whole, shortest-form one of a printable character (C0 and C1 controls and
// DEL are not).
constexpr std::size_t PrintableSequence(std::string_view text) {
    const tui::Utf8Step step = tui::DecodeUtf8(text);
    if (step.length == 0 || step.invalid) return 0;
    const char32_t code = step.codePoint;
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    return control ? 0 : step.length;
}

// Appends `text` to `line` as it may be shown.
inline void AppendShown(std::string& line, std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = PrintableSequence(text);
        line.append(length == 0 ? std::string_view("?") : text.substr(0, length));
        text.remove_prefix(length == 0 ? 1 : length);
    }
}

static_assert(PrintableSequence("\x1B") == 0 && PrintableSequence("\x7F") == 0 && PrintableSequence("\xC2\x9B") == 0 &&
              PrintableSequence("\xD0\xAF") == 2 && PrintableSequence("\xD0") == 0);

}  // namespace exam
