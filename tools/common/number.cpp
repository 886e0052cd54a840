/*
 * Turns text into a bounded whole number, or nothing.
 */
#include "tools/common/number.h"

#include <algorithm>
#include <charconv>

namespace tools {

std::optional<int> NumberInRange(std::string_view digits, int least, int most) {
    // from_chars alone would take "-5" and stop quietly at the "x" of "12x".
    if (digits.empty() || !std::ranges::all_of(digits, [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits too many for an int, as in "99999999999", end here.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value < least || value > most) return std::nullopt;
    return value;
}

}  // namespace tools
