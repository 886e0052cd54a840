// The key codes the console hands the program, as a PC's keyboard service
// gives them: a key with a character code as that byte, a key without one as
// 0 and then its scan code. The input decoder makes them, the pointer wait
// and the line editor act on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tui {

// Character codes of the keys the console acts on.
namespace keys {
inline constexpr std::uint8_t CtrlA = 1;
inline constexpr std::uint8_t Break = 3;  // Ctrl-C; reaches the program as the break key, never as a code
inline constexpr std::uint8_t CtrlD = 4;
inline constexpr std::uint8_t CtrlF = 6;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t CtrlS = 19;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Delete = 0x7F;  // what most terminals send for Backspace
}  // namespace keys

// PC scan codes of the keys without a character code.
namespace scan {
inline constexpr std::uint8_t F1 = 0x3B;  // F1-F10 are 0x3B-0x44
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PageUp = 0x49;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PageDown = 0x51;
inline constexpr std::uint8_t Insert = 0x52;
inline constexpr std::uint8_t Delete = 0x53;
inline constexpr std::uint8_t F11 = 0x85;
inline constexpr std::uint8_t F12 = 0x86;
}  // namespace scan

// With Alt held a PC's key has no character code: 0 and then the scan code of
// the key, shifted or not and in either layout (the Russian letters lie on
// the keys of the Latin ones). The top row's digits and signs give the codes
// 0x78-0x83 of their own. `character` is what the key gives without Alt, as a
// Unicode code point; empty for a character on no key.
constexpr std::optional<std::uint8_t> AltScanCode(char32_t character) {
    struct KeyRow {
        std::u32string_view characters;  // key by key from the row's first
        std::uint8_t firstScanCode;
    };
    constexpr std::array<KeyRow, 19> rows = {{
        {U"1234567890-=", 0x78},  {U"!@#$%^&*()_+", 0x78},
        {U"qwertyuiop[]", 0x10},  {U"QWERTYUIOP{}", 0x10},  {U"йцукенгшщзхъ", 0x10}, {U"ЙЦУКЕНГШЩЗХЪ", 0x10},
        {U"asdfghjkl;'`", 0x1E},  {U"ASDFGHJKL:\"~", 0x1E}, {U"фывапролджэё", 0x1E}, {U"ФЫВАПРОЛДЖЭЁ", 0x1E},
        {U"\\zxcvbnm,./", 0x2B}, {U"|ZXCVBNM<>?", 0x2B},   {U"\\ячсмитьбю", 0x2B}, {U"|ЯЧСМИТЬБЮ", 0x2B},
        {U" ", 0x39},             {U"\b", 0x0E},           {U"\x7f", 0x0E},        {U"\t", 0xA5},
        {U"\r", 0x1C},
    }};
    for (const KeyRow& row : rows)
        if (const std::size_t at = row.characters.find(character); at != std::u32string_view::npos)
            return static_cast<std::uint8_t>(row.firstScanCode + at);
    return std::nullopt;
}

}  // namespace tui
