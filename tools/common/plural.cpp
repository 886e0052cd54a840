/*
 * Puts a count before its noun: 21 with Question gives "21 вопрос".
 */
#include "tools/common/plural.h"

namespace tools {

std::string Counted(std::uint64_t count, const NounForms& forms) {
    std::string text = std::to_string(count);
    text += ' ';
    text += NounAfter(count, forms);
    return text;
}

}  // namespace tools
