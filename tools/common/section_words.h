// The sections and their question files as the tools' texts write them,
// built at compile time from the program's own constants (core/limits.h,
// core/lesson_name_match.h): a change of the count or of the names changes
// the messages and the helps, which are joined from readable text and these
// words. What a help says in its own words beside them (an example's file
// name, a count in letters) is held to the constants by a check with Says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "base/text.h"

namespace tools {

// A text built at compile time from the program's constants: a message's
// words. Every one is built whole: one that would not fit does not compile,
// so none is ever cut, inside a UTF-8 character or at all.
using BuiltText = tui::Text<256>;

// Appends `piece` to `text` at compile time; a piece that does not fit stops
// the compilation instead of being cut.
template <std::size_t Capacity>
consteval void AppendWhole(tui::Text<Capacity>& text, std::string_view piece) {
    if (piece.size() > Capacity - text.Size()) throw "the built text is longer than its capacity";
    text.Append(piece);
}

// The pieces one after another: texts, numbers written with tui::Decimal.
template <std::size_t Capacity = BuiltText::MaxSize(), typename... Pieces>
consteval tui::Text<Capacity> Joined(const Pieces&... pieces) {
    tui::Text<Capacity> text;
    (AppendWhole(text, std::string_view(pieces)), ...);
    return text;
}

// "1–7": the sections' numbers.
inline constexpr BuiltText SectionNumbers = Joined("1–", tui::Decimal(exam::SectionCount));

// "от 1 до 7".
inline constexpr BuiltText SectionNumbersInWords = Joined("от 1 до ", tui::Decimal(exam::SectionCount));

// What names a section in a list: its number, or its question file's name.
enum class SectionsBy { Number, FileName };

// The sections whose test asks `count` questions, in order: "1 и 6", or
// "vopros1.txt и vopros6.txt"; three or more as "1, 2 и 6".
consteval BuiltText SectionsAsking(std::int16_t count, SectionsBy by) {
    std::size_t listed = 0;
    std::size_t total = 0;
    for (std::size_t section = 1; section <= static_cast<std::size_t>(exam::SectionCount); ++section)
        total += exam::SectionQuestionCount[section] == count ? 1 : 0;
    BuiltText text;
    for (std::size_t section = 1; section <= static_cast<std::size_t>(exam::SectionCount); ++section) {
        if (exam::SectionQuestionCount[section] != count) continue;
        if (listed > 0) AppendWhole(text, listed + 1 == total ? " и " : ", ");
        ++listed;
        if (by == SectionsBy::Number)
            AppendWhole(text, tui::Decimal(section));
        else
            AppendWhole(text, exam::QuestionFileName(section));
    }
    return text;
}

// The fewest questions a section's test asks.
constexpr std::int16_t FewestSectionQuestions() {
    std::int16_t fewest = exam::SectionQuestionCount[1];
    for (std::size_t section = 2; section <= static_cast<std::size_t>(exam::SectionCount); ++section)
        if (exam::SectionQuestionCount[section] < fewest) fewest = exam::SectionQuestionCount[section];
    return fewest;
}

// The texts name two counts of questions, the most (MaxQuestions) for some
// sections and one other for the rest; a table of more counts needs other words.
constexpr bool SectionsAskTwoCounts() {
    for (std::size_t section = 1; section <= static_cast<std::size_t>(exam::SectionCount); ++section)
        if (const std::int16_t count = exam::SectionQuestionCount[section];
            count != static_cast<std::int16_t>(exam::MaxQuestions) && count != FewestSectionQuestions())
            return false;
    return true;
}
static_assert(SectionsAskTwoCounts(), "the tools' texts name only the most and the fewest questions of a section");

// Whether `text` has `words` in it, where a run of spaces and line ends in
// `text` may stand for each space of `words`: help texts break their lines
// anywhere.
constexpr bool Says(std::string_view text, std::string_view words) {
    const auto blank = [](char c) { return c == ' ' || c == '\n'; };
    for (std::size_t start = 0; start < text.size(); ++start) {
        std::size_t at = start;
        std::size_t matched = 0;
        while (matched < words.size() && at < text.size()) {
            if (blank(words[matched]) && blank(text[at])) {
                while (at < text.size() && blank(text[at])) ++at;
                while (matched < words.size() && blank(words[matched])) ++matched;
            } else if (words[matched] == text[at]) {
                ++at;
                ++matched;
            } else {
                break;
            }
        }
        if (matched == words.size()) return true;
    }
    return words.empty();
}

}  // namespace tools
