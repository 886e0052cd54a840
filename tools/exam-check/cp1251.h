// Windows-1251, the Cyrillic code page of Windows editors: the character of
// each byte 0x80-0xFF (the bytes below stand for themselves). A question file
// saved in it is turned into code page 866 by exam-check --convert.
#pragma once

#include <array>
#include <cstdint>

namespace examcheck {

inline constexpr char32_t NoCharacter = 0;  // 0x98 is not assigned

inline constexpr std::array<char32_t, 128> Windows1251High = {
    // 0x80-0x9F: letters of other Cyrillic alphabets and typographic signs.
    U'Ђ', U'Ѓ', U'‚', U'ѓ', U'„', U'…', U'†', U'‡', U'€', U'‰', U'Љ', U'‹', U'Њ', U'Ќ', U'Ћ', U'Џ',
    U'ђ', U'‘', U'’', U'“', U'”', U'•', U'–', U'—', NoCharacter, U'™', U'љ', U'›', U'њ', U'ќ', U'ћ', U'џ',
    // 0xA0-0xBF: no-break space, Ё ё, Ukrainian and Belarusian letters, signs.
    U'\u00A0', U'Ў', U'ў', U'Ј', U'¤', U'Ґ', U'¦', U'§', U'Ё', U'©', U'Є', U'«', U'¬', U'\u00AD', U'®', U'Ї',
    U'°', U'±', U'І', U'і', U'ґ', U'µ', U'¶', U'·', U'ё', U'№', U'є', U'»', U'ј', U'Ѕ', U'ѕ', U'ї',
    // 0xC0-0xFF: А-Я, а-я in alphabetical order.
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
};

// The character a Windows-1251 byte stands for, NoCharacter for 0x98.
constexpr char32_t FromWindows1251(std::uint8_t byte) {
    return byte < 0x80 ? char32_t{byte} : Windows1251High[byte - 0x80u];
}

}  // namespace examcheck
