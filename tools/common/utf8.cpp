/*
 * Turns code points and code page 866 bytes into UTF-8 and counts characters, leaving each single
 * step to the tui coder.
 */
#include "tools/common/utf8.h"

#include <array>

#include "base/cp866.h"

namespace tools {

std::string Utf8Of(char32_t codePoint) {
    std::array<char, 4> bytes{};
    return {bytes.data(), tui::EncodeUtf8(codePoint, bytes.data())};
}

std::string Utf8FromCp866(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size() * 2);
    std::array<char, 4> buffer{};
    for (const char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would index the table negatively without the
        // cast.
        const char32_t glyph = tui::Cp866Glyphs[static_cast<unsigned char>(byte)];
        utf8.append(buffer.data(), tui::EncodeUtf8(glyph, buffer.data()));
    }
    return utf8;
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    while (!utf8.empty()) {
        const tui::Utf8Step step = tui::DecodeUtf8(utf8);
        // A zero step would loop forever, so it drops the whole rest, counted as one character.
        utf8.remove_prefix(step.length == 0 ? utf8.size() : step.length);
        ++count;
    }
    return count;
}

}  // namespace tools
