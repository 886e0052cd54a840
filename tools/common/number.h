// Reading a whole number the teacher or the journal wrote: the section of
// --section, the count of --questions, the section, count and grade of a
// journal line. One reader, so that all of them take the same forms.
#pragma once

#include <optional>
#include <string_view>

namespace tools {

// The number `digits` writes, when it is decimal digits only (no sign, no
// space) and lies within [least, most]; nothing otherwise.
std::optional<int> NumberInRange(std::string_view digits, int least, int most);

}  // namespace tools
