// UTF-8 for what the tools print: code page 866 texts turned into UTF-8, and
// the width of a UTF-8 text in characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

// The UTF-8 form of one code point.
std::string Utf8Of(char32_t codePoint);

// Each byte as the glyph the program shows for it: the low control bytes
// become their little pictures, so no byte of a file can act on a terminal.
std::string Utf8FromCp866(std::string_view bytes);

// Characters (code points) in a UTF-8 text; a malformed byte counts as one.
std::size_t CharacterCount(std::string_view utf8);

}  // namespace tools
