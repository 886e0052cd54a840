/*
 * Turns section numbers into question file names and back through the exam core's own name
 * functions, and splits paths so that the folder never affects which section is found.
 */
#include "tools/exam-check/names.h"

#include "core/lesson_name_match.h"

namespace examcheck {

std::string SectionFileName(int section) {
    return std::string(exam::QuestionFileName(static_cast<std::size_t>(section)).View());
}

std::optional<int> SectionOfName(std::string_view path) {
    const std::optional<std::size_t> section = exam::SectionOfQuestionFile(BaseName(path));
    if (!section) return std::nullopt;
    return static_cast<int>(*section);
}

std::string_view FolderPart(std::string_view path) { return path.substr(0, path.size() - BaseName(path).size()); }

}  // namespace examcheck
