// Fixed-capacity byte strings: the program's texts (surname, class, question
// lines) live in tables of these, so nothing is allocated while a test runs.
// Numbers are written into them with Decimal.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace tui {

template <std::size_t Capacity>
class Text {
public:
    constexpr Text() = default;
    constexpr explicit Text(std::string_view bytes) { Assign(bytes); }

    // Keeps the first Capacity bytes of `bytes`.
    constexpr void Assign(std::string_view bytes) {
        length_ = std::min(bytes.size(), Capacity);
        std::copy_n(bytes.begin(), length_, bytes_.begin());
    }
    // Appends as much of `bytes` as fits.
    constexpr void Append(std::string_view bytes) {
        const std::size_t n = std::min(bytes.size(), Capacity - length_);
        std::copy_n(bytes.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += n;
    }
    // Appends `c` if there is room.
    constexpr void Append(char c) {
        if (length_ < Capacity) bytes_[length_++] = c;
    }
    constexpr void Clear() { length_ = 0; }

    constexpr std::string_view View() const { return {bytes_.data(), length_}; }
    constexpr operator std::string_view() const { return View(); }  // NOLINT: meant to convert
    constexpr std::size_t Size() const { return length_; }
    constexpr bool Empty() const { return length_ == 0; }
    static constexpr std::size_t MaxSize() { return Capacity; }

    friend constexpr bool operator==(const Text& a, const Text& b) { return a.View() == b.View(); }

private:
    std::array<char, Capacity> bytes_{};
    std::size_t length_ = 0;
};

// A whole number in decimal digits, a '-' first when it is negative; at
// compile time too, for the texts built from the program's constants.
using DecimalText = Text<24>;
template <std::integral Number>
constexpr DecimalText Decimal(Number value) {
    std::array<char, DecimalText::MaxSize()> digits{};
    std::size_t start = digits.size();
    bool negative = false;
    if constexpr (std::is_signed_v<Number>) negative = value < 0;
    // Digit by digit from the last; a negative value stays negative, so its
    // lowest one needs no wider type.
    do {
        const int rest = static_cast<int>(value % 10);
        digits[--start] = static_cast<char>('0' + (rest < 0 ? -rest : rest));
        value /= 10;
    } while (value != 0);
    if (negative) digits[--start] = '-';
    return DecimalText(std::string_view(digits.data() + start, digits.size() - start));
}

}  // namespace tui
