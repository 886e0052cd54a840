/*
 * Decides which tests a report keeps and how class names sort. Both rest on one folded form of a
 * text: filter words and journal fields are folded the same way before they are compared, so a
 * change to the folding moves matching and class order together. Select walks the results and asks
 * Selected about each one.
 */
#include "tools/exam-journal/selection.h"

#include <algorithm>

#include "base/cp866.h"

namespace examjournal {

namespace {

// Lower case of every letter code page 866 has: Latin, Russian, Ё and the
// Ukrainian and Belarusian letters.
char32_t Lower(char32_t ch) {
    // Both alphabets lie in unbroken runs, so a fixed distance of 32 turns a capital into its
    // small letter. Ё and the letters below stand outside the А to Я run and need cases of their
    // own.
    if (ch >= U'A' && ch <= U'Z') return ch + (U'a' - U'A');
    if (ch >= U'А' && ch <= U'Я') return ch + (U'а' - U'А');
    switch (ch) {
        case U'Ё': return U'ё';
        case U'Є': return U'є';
        case U'Ї': return U'ї';
        case U'Ў': return U'ў';
        default: return ch;
    }
}

}  // namespace

std::u32string Folded(std::string_view utf8) {
    std::u32string folded;
    bool space = false;
    while (!utf8.empty()) {
        const tui::Utf8Step step = tui::DecodeUtf8(utf8);
        // A step of length 0 takes all that is left, otherwise the loop would never end.
        const std::size_t length = step.length == 0 ? utf8.size() : step.length;
        utf8.remove_prefix(length);
        char32_t ch = step.invalid || step.length == 0 ? U'\uFFFD' : Lower(step.codePoint);
        if (ch == U'ё') ch = U'е';
        if (ch == U' ' || ch == U'\t') {
            // A space is only noted here and written before the next character, so " 9  А " gives
            // "9 а": nothing precedes the first space and nothing follows the last.
            space = !folded.empty();
            continue;
        }
        if (space) folded.push_back(U' ');
        space = false;
        folded.push_back(ch);
    }
    return folded;
}

ClassKey::ClassKey(std::string_view className) {
    const std::u32string folded = Folded(className);
    // Six digits at most keep the number within a long; a seventh would go to the rest.
    std::size_t digits = 0;
    while (digits < folded.size() && digits < 6 && folded[digits] >= U'0' && folded[digits] <= U'9') ++digits;
    if (digits > 0) {
        number = 0;
        for (std::size_t i = 0; i < digits; ++i) number = number * 10 + static_cast<long>(folded[i] - U'0');
    }
    rest = folded.substr(digits);
}

// The three lists must all agree, while within a list one match is enough. A class must match
// whole, a surname in part: "Иванов" takes "Иванова" too.
bool Selected(const ExamHead& result, const Selection& selection) {
    if (!selection.sections.empty() &&
        std::find(selection.sections.begin(), selection.sections.end(), result.section) == selection.sections.end())
        return false;
    if (!selection.classes.empty()) {
        const std::u32string className = Folded(result.className);
        if (std::none_of(selection.classes.begin(), selection.classes.end(),
                         [&](const std::string& wanted) { return Folded(wanted) == className; }))
            return false;
    }
    if (!selection.surnames.empty()) {
        const std::u32string surname = Folded(result.surname);
        if (std::none_of(selection.surnames.begin(), selection.surnames.end(), [&](const std::string& wanted) {
                return surname.find(Folded(wanted)) != std::u32string::npos;
            }))
            return false;
    }
    return true;
}

std::vector<ExamResult> Select(std::vector<ExamResult> results, const Selection& selection) {
    if (selection.Empty()) return results;
    std::erase_if(results, [&](const ExamResult& result) { return !Selected(result, selection); });
    return results;
}

}  // namespace examjournal
