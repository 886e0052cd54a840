/*
 * Words shared by the reports: section titles, scores, grades and end times as UTF-8 text. Section
 * topics are converted from code page 866 on each call, which SectionTitles avoids by keeping them
 * all.
 */
#include "tools/exam-journal/report_words.h"

#include <array>
#include <cstdio>

#include "core/sections.h"
#include "tools/common/utf8.h"

namespace examjournal {

std::string SectionTopicUtf8(int section) {
    return tools::Utf8FromCp866(exam::SectionTopic(static_cast<std::size_t>(section)));
}

std::string SectionName(int section) { return std::to_string(section) + ". " + SectionTopicUtf8(section); }

SectionTitles::SectionTitles() {
    // Sections count from 1, so slot 0 is not filled.
    for (int section = 1; section <= exam::SectionCount; ++section) {
        names_[static_cast<std::size_t>(section)] = SectionName(section);
        topics_[static_cast<std::size_t>(section)] = SectionTopicUtf8(section);
    }
}

std::string RightOutOf(const ExamResult& result) {
    return std::to_string(result.correct) + " из " + std::to_string(result.total);
}

std::string EndedText(const ExamResult& result) { return EndedText(result.date, result.second); }

std::string EndedText(std::uint32_t date, std::uint32_t second) {
    // The date is packed as year, month, day: 20240315 with second 36930 gives "15.03.2024 10:15".
    // Zero means no known time and gives an empty string.
    if (date == 0) return {};
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%02u.%02u.%04u %02u:%02u", date % 100, date / 100 % 100, date / 10000,
                  second / 3600 % 24, second / 60 % 60);
    return text.data();
}

std::string GradeName(int grade) { return "«" + std::to_string(grade) + "»"; }

}  // namespace examjournal
