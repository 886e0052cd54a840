// Code page 866: the program's one character table.
//
// Every text the program shows, reads from a question file or writes into the
// journal is a byte string in code page 866. The table below gives the glyph of
// each byte as a Unicode code point. It serves two directions:
//  - the terminal shows byte b as Cp866Glyphs[b] (the 32 low bytes as their
//    little pictures, so no content byte can become a control character);
//  - Cp866("...") turns a UTF-8 literal into code page 866 bytes at compile
//    time, so the program's own Russian texts stay readable in the source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tui {

inline constexpr std::array<char32_t, 256> Cp866Glyphs = {
    // 0x00-0x1F: the pictures of the low bytes (0x00 shows blank).
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20-0x7F: ASCII, with 0x7F as its house picture.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80-0xAF: А-Я, а-п.
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // 0xB0-0xDF: shades, box drawing and blocks.
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0-0xFF: р-я, then Ё ё Є є Ї ї Ў ў and a few signs.
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};

// The block glyphs the panels and buttons are drawn with. A full block shows
// nothing but its text colour, as a space shows its background: the terminal
// back end sends either as the other where that is shorter.
inline constexpr std::uint8_t FullBlock = 0xDB;       // █
inline constexpr std::uint8_t UpperHalfBlock = 0xDF;  // ▀
inline constexpr std::uint8_t LowerHalfBlock = 0xDC;  // ▄
static_assert(Cp866Glyphs[FullBlock] == U'█' && Cp866Glyphs[UpperHalfBlock] == U'▀' && Cp866Glyphs[LowerHalfBlock] == U'▄');

// The code page 866 byte for a code point, if the code page has one.
// ASCII stands for itself (also the control characters, which are data here).
constexpr std::optional<std::uint8_t> ToCp866(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
    for (std::size_t b = 0x80; b < Cp866Glyphs.size(); ++b)
        if (Cp866Glyphs[b] == codePoint) return static_cast<std::uint8_t>(b);
    return std::nullopt;
}

// Result of one step of UTF-8 decoding.
struct Utf8Step {
    char32_t codePoint = 0;  // valid when length > 0 and !invalid
    std::size_t length = 0;  // bytes consumed; 0 means "need more bytes"
    bool invalid = false;    // the bytes consumed do not form a character
};

// Decodes the first UTF-8 character of `bytes`. An incomplete sequence at the
// end answers length 0 so that a reader can wait for the rest; a malformed one
// consumes its first byte and reports it invalid.
constexpr Utf8Step DecodeUtf8(std::string_view bytes) {
    if (bytes.empty()) return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1, false};
    std::size_t need = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) { need = 2; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { need = 3; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { need = 4; cp = lead & 0x07; }
    else return {0, 1, true};
    for (std::size_t i = 1; i < need; ++i) {
        if (i >= bytes.size()) return {};  // wait for the rest
        const auto cont = static_cast<unsigned char>(bytes[i]);
        if ((cont & 0xC0) != 0x80) return {0, 1, true};
        cp = (cp << 6) | (cont & 0x3F);
    }
    constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, need, true};
    return {cp, need, false};
}

// Appends the UTF-8 form of a code point to a character buffer; returns the
// number of bytes written (1 to 4). `out` must have room for 4.
constexpr std::size_t EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) { out[0] = static_cast<char>(cp); return 1; }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// A code page 866 text made at compile time; it converts to std::string_view.
template <std::size_t Capacity>
struct Cp866Text {
    std::array<char, Capacity> bytes{};
    std::size_t length = 0;

    constexpr std::string_view view() const { return {bytes.data(), length}; }
    constexpr operator std::string_view() const { return view(); }  // NOLINT: meant to convert
    constexpr std::size_t size() const { return length; }
};

namespace detail {
// Not constexpr on purpose: reaching it in a constant expression is the
// compile-time error "this literal has a character code page 866 lacks".
inline void CharacterMissingFromCp866() {}
}  // namespace detail

// Cp866("Выход") is the code page 866 form of a UTF-8 literal, computed by the
// compiler. A character the code page lacks stops the build.
// Keep the result in a variable (constexpr auto Title = Cp866("...")): a
// string_view taken of the temporary itself would outlive its bytes.
template <std::size_t N>
consteval Cp866Text<N> Cp866(const char (&utf8)[N]) {
    Cp866Text<N> text;
    const std::string_view source(utf8, N - 1);
    std::size_t at = 0;
    while (at < source.size()) {
        const Utf8Step step = DecodeUtf8(source.substr(at));
        if (step.length == 0 || step.invalid) detail::CharacterMissingFromCp866();
        const auto byte = ToCp866(step.codePoint);
        if (!byte) detail::CharacterMissingFromCp866();
        text.bytes[text.length++] = static_cast<char>(*byte);
        at += step.length;
    }
    return text;
}

}  // namespace tui
