// The words every form of the report shares: the section names and the
// column titles.
#pragma once

#include <string>
#include <string_view>

#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

inline constexpr std::string_view FileTitle = "Файл";
inline constexpr std::string_view LineTitle = "Строка";
inline constexpr std::string_view SurnameTitle = "Фамилия";
inline constexpr std::string_view ClassTitle = "Класс";
inline constexpr std::string_view SectionTitle = "Раздел";
inline constexpr std::string_view RightTitle = "Верно";
inline constexpr std::string_view PercentTitle = "%";
inline constexpr std::string_view GradeTitle = "Оценка";
inline constexpr std::string_view TestsTitle = "Тестов";
inline constexpr std::string_view MeanGradeTitle = "Средняя оценка";
inline constexpr std::string_view MeanRightTitle = "Верно в среднем";

// The section's topic in UTF-8: "Информатика. Кодирование информации. Единицы измерения."
std::string SectionTopicUtf8(int section);
// Its number and topic: "1. Информатика. Кодирование информации. Единицы измерения."
std::string SectionName(int section);
// "17 из 20"
std::string RightOutOf(const ExamResult& result);
// "«5»": a grade as a column title.
std::string GradeName(int grade);

}  // namespace examjournal
