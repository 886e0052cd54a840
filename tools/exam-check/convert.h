// Turning a question file written in UTF-8 (with or without a byte-order
// mark) or Windows-1251 into what the program reads: code page 866 with CR LF
// line ends; and back into UTF-8 for editing. LF, CR LF and CR alone all end
// a line in the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/exam-check/encoding.h"

namespace examcheck {

// A character of the input that code page 866 cannot hold and that has no
// plain stand-in, or bytes that are no character in the input's encoding.
struct Unconvertible {
    std::uint32_t line = 0;    // from 1
    std::uint32_t column = 0;  // in characters of the input, from 1
    char32_t character = 0;    // when !malformed
    bool malformed = false;    // bytes that do not form a character
    std::uint8_t byte = 0;     // the first such byte, when malformed
    friend bool operator==(const Unconvertible&, const Unconvertible&) = default;
};

// A character that word processors write and code page 866 lacks, put in
// plain signs: typographic quotes and dashes, the ellipsis, special spaces,
// signs of comparison; or a tab, put in spaces up to the next multiple of 8.
struct Replacement {
    std::uint32_t line = 0;    // from 1
    std::uint32_t column = 0;  // in characters of the input, from 1
    char32_t character = 0;    // the one replaced
    std::string_view by;       // what stands in its place; for a tab, its spaces
    friend bool operator==(const Replacement&, const Replacement&) = default;
};

struct Conversion {
    std::string bytes;                     // the converted file; only good when nothing was refused
    std::vector<Unconvertible> refused;
    std::vector<Replacement> replaced;
    std::uint32_t lines = 0;
};

inline constexpr std::size_t TabStop = 8;

// Converts the input read in `from` to code page 866 with CR LF line ends. A
// file already in code page 866 keeps its bytes but for line ends and tabs.
// A last line without a line end gets one.
Conversion ConvertToCp866(std::string_view input, Encoding from);

enum class LineEndStyle { LineFeed, CarriageReturnLineFeed };

// Converts a question file in `from` (code page 866 as the program reads it,
// or Windows-1251) to UTF-8 with the line ends asked for, for editing. Tabs
// stay; every byte has its character but Windows-1251's unassigned 0x98.
Conversion ConvertToUtf8(std::string_view input, Encoding from, LineEndStyle ends);

}  // namespace examcheck
