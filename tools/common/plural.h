// Russian numbers with their nouns: "1 вопрос", "3 вопроса", "5 вопросов".
// A noun after a number takes one of three forms, chosen by the number's last
// two digits; every tool's message that counts something goes through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// The forms of a noun after 1 (also 21, 101 ...), after 2 to 4 (also 22 to 24
// ...) and after 0, 5 to 20, 25 to 30 and so on: {"вопрос", "вопроса", "вопросов"}.
struct NounForms {
    std::string_view one;
    std::string_view few;
    std::string_view many;
};

// The form of the noun that goes after `count`.
constexpr std::string_view NounAfter(std::uint64_t count, const NounForms& forms) {
    const std::uint64_t lastTwo = count % 100;
    const std::uint64_t last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14) return forms.many;
    if (last == 1) return forms.one;
    if (last >= 2 && last <= 4) return forms.few;
    return forms.many;
}

// The number in decimal, a space and the noun in its form: "72 символа".
std::string Counted(std::uint64_t count, const NounForms& forms);

// Nouns the tools count.
namespace nouns {
inline constexpr NounForms Question{"вопрос", "вопроса", "вопросов"};
inline constexpr NounForms Line{"строка", "строки", "строк"};
inline constexpr NounForms Character{"символ", "символа", "символов"};
inline constexpr NounForms Byte{"байт", "байта", "байт"};
inline constexpr NounForms Error{"ошибка", "ошибки", "ошибок"};
inline constexpr NounForms Note{"замечание", "замечания", "замечаний"};
inline constexpr NounForms Space{"пробел", "пробела", "пробелов"};
inline constexpr NounForms File{"файл", "файла", "файлов"};
inline constexpr NounForms Student{"ученик", "ученика", "учеников"};
inline constexpr NounForms Result{"результат", "результата", "результатов"};
inline constexpr NounForms Test{"тест", "теста", "тестов"};
inline constexpr NounForms Minute{"минута", "минуты", "минут"};
inline constexpr NounForms Second{"секунда", "секунды", "секунд"};
}  // namespace nouns

}  // namespace tools
