// Text that anyone may have chosen (a folder's name, the name a process
// gives itself) shown on a teacher's terminal: every byte that is not part
// of a whole, printable UTF-8 character becomes '?', so that nothing of it
// can act on the terminal (C0 and C1 controls, DEL, bytes that are not
// UTF-8, a character cut short).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exam {

// The length of the UTF-8 sequence that starts `text`, or 0 when it is not a
// whole, shortest-form one of a printable character (C1 controls are not).
constexpr std::size_t PrintableSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) return 0;
        code = (code << 6) | (byte(i) & 0x3FU);
    }
    const bool shortest = (length == 2 && code >= 0xA0) || (length == 3 && code >= 0x800) ||
                          (length == 4 && code >= 0x10000 && code <= 0x10FFFF);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return shortest && !surrogate ? length : 0;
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
