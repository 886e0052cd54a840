// Which code page a question file is written in. The program reads code page
// 866 only; teachers' editors often save UTF-8 or Windows-1251 instead, and
// the screen then shows the wrong letters.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace examcheck {

enum class Encoding { Cp866, Utf8, Windows1251 };

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The encoding the bytes most likely are in:
//  - UTF-8 when they hold well-formed multi-byte UTF-8 sequences and hardly
//    any malformed ones (Russian text in a single-byte code page almost never
//    forms one: its letters are not valid continuation bytes in a row);
//  - otherwise whichever of code page 866 and Windows-1251 reads more of the
//    bytes as the common Russian letters о е а и н т с р, counting against
//    code page 866 the box-drawing bytes 0xB0-0xDF that question texts hardly
//    ever hold (they are the letters А-Я and а-п in Windows-1251);
//  - code page 866 for plain ASCII and for a tie.
// A byte-order mark at the start is not counted.
Encoding GuessEncoding(std::string_view bytes);

// The bytes cannot be anything but UTF-8: they begin with its byte-order
// mark, or they hold Cyrillic letters in UTF-8 and no malformed sequence.
bool PlainlyUtf8(std::string_view bytes);

// The bytes cannot be UTF-8: they have bytes above ASCII and not one
// well-formed multi-byte sequence among them.
bool PlainlyNotUtf8(std::string_view bytes);

// The bytes are UTF-16 (Windows Notepad's "Unicode"), which neither the
// program nor the conversion reads: a byte-order mark of UTF-16, or a zero
// byte in every other place of the first line.
bool LooksLikeUtf16(std::string_view bytes);

// The name of the encoding for messages: "UTF-8", "Windows-1251", "866".
std::string_view EncodingName(Encoding encoding);

// The word --from takes for the encoding, as messages write it: "utf-8",
// "cp1251", "cp866".
std::string_view FromWord(Encoding encoding);

// The encoding --from gives by that word or another spelling of it
// ("UTF-8", "windows-1251", "866" ...), or nothing.
std::optional<Encoding> EncodingOfFromWord(std::string_view word);

// Characters in the bytes as read in the encoding: bytes for the single-byte
// code pages, code points for UTF-8 (each malformed byte counts as one).
std::size_t CharacterCount(std::string_view bytes, Encoding encoding);

}  // namespace examcheck
