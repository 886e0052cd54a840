// The seven sections of the test by number: the title the start screen shows
// beside each section's button, which the results report prints too. Each
// title is a leading space, the topic and trailing spaces up to exactly
// SectionTitleWidth characters (the screen draws the spaces as part of a bar
// of one width); code page 866.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/limits.h"
#include "base/cp866.h"
#include "base/one_based.h"
#include "base/text.h"

namespace exam {

inline constexpr std::size_t SectionTitleWidth = 60;
using SectionTitleText = tui::Text<SectionTitleWidth>;

namespace detail {
// Not constexpr on purpose: reaching it while building a title at compile
// time is the error "this title is not exactly SectionTitleWidth wide".
inline void SectionTitleOfWrongWidth() {}

template <std::size_t N>
consteval SectionTitleText SectionTitle(const tui::Cp866Text<N>& bytes) {
    if (bytes.size() != SectionTitleWidth) SectionTitleOfWrongWidth();
    return SectionTitleText(bytes.view());
}
}  // namespace detail

// Indexed by section number, 1 to 7.
inline constexpr tui::OneBased<SectionTitleText, SectionCount> SectionTitles{{
    detail::SectionTitle(tui::Cp866(" Информатика. Кодирование информации. Единицы измерения.    ")),
    detail::SectionTitle(tui::Cp866(" Алгоритмы и их запись. Исполнители. Этапы решения задач.   ")),
    detail::SectionTitle(tui::Cp866(" Основные алгоритмические структуры.                        ")),
    detail::SectionTitle(tui::Cp866(" Язык Паскаль. Ввод. Вывод. Алгебраические операции.        ")),
    detail::SectionTitle(tui::Cp866(" Язык Паскаль. Основные команды.                            ")),
    detail::SectionTitle(tui::Cp866(" Язык Паскаль. Модули.                                      ")),
    detail::SectionTitle(tui::Cp866(" Язык Паскаль. Типы данных.                                 ")),
}};

// The topic alone, without the padding spaces around it.
constexpr std::string_view SectionTopic(std::size_t section) {
    std::string_view title = SectionTitles[section];
    while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    return title;
}

}  // namespace exam
