// The words every form of the report shares: the section names and the
// column titles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/limits.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

inline constexpr std::string_view FileTitle = "Файл";
inline constexpr std::string_view LineTitle = "Строка";
inline constexpr std::string_view SurnameTitle = "Фамилия";
inline constexpr std::string_view ClassTitle = "Класс";
inline constexpr std::string_view SectionTitle = "Раздел";
inline constexpr std::string_view SectionNameTitle = "Название раздела";  // the CSV's, beside the number
inline constexpr std::string_view RightTitle = "Верно";
inline constexpr std::string_view PercentTitle = "%";
inline constexpr std::string_view GradeTitle = "Оценка";
inline constexpr std::string_view TestsTitle = "Тестов";
inline constexpr std::string_view MeanGradeTitle = "Средняя оценка";
inline constexpr std::string_view MeanRightTitle = "Верно в среднем";
inline constexpr std::string_view TimeUpTitle = "Время вышло";  // known from the answers record only
inline constexpr std::string_view TimeRanOut = "да";
inline constexpr std::string_view EndedTitle = "Дата и время";  // known from the answers record only

// "25.12.2026 15:30", when the test ended; empty where the record has not the test.
std::string EndedText(const ExamResult& result);
// The same of a day (YYYYMMDD, 0: not known) and its second.
std::string EndedText(std::uint32_t date, std::uint32_t second);

// The section's topic in UTF-8: "Информатика. Кодирование информации. Единицы измерения."
std::string SectionTopicUtf8(int section);
// Its number and topic: "1. Информатика. Кодирование информации. Единицы измерения."
std::string SectionName(int section);
// The names and topics of all sections, made once for the forms that give
// one on every row.
class SectionTitles {
public:
    SectionTitles();
    const std::string& Name(int section) const { return names_[static_cast<std::size_t>(section)]; }
    const std::string& Topic(int section) const { return topics_[static_cast<std::size_t>(section)]; }

private:
    std::array<std::string, exam::SectionCount + 1> names_;  // [0] unused
    std::array<std::string, exam::SectionCount + 1> topics_;
};

// "17 из 20"
std::string RightOutOf(const ExamResult& result);
// "«5»": a grade as a column title.
std::string GradeName(int grade);

}  // namespace examjournal
