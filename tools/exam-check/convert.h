// Turning a question file written in UTF-8 (with or without a byte-order
// mark) or Windows-1251 into what the program reads: code page 866 with CR LF
// line ends. LF, CR LF and CR alone all end a line in the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/exam-check/encoding.h"

namespace examcheck {

// A character of the input that code page 866 cannot hold, or bytes that are
// no character in the input's encoding.
struct Unconvertible {
    std::uint32_t line = 0;    // from 1
    std::uint32_t column = 0;  // in characters, from 1
    char32_t character = 0;    // when !malformed
    bool malformed = false;    // bytes that do not form a character
    std::uint8_t byte = 0;     // the first such byte, when malformed
    friend bool operator==(const Unconvertible&, const Unconvertible&) = default;
};

struct Conversion {
    std::string bytes;                     // the code page 866 file; only good when nothing was refused
    std::vector<Unconvertible> refused;
    std::uint32_t lines = 0;
};

// Converts the input read in `from`. From code page 866 only the line ends
// change. A last line without a line end gets one.
Conversion ConvertToCp866(std::string_view input, Encoding from);

}  // namespace examcheck
