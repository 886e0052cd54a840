// Tables indexed from 1, as the program's data is described: Order[1] is the
// first question's slot, LineCount[20] the last slot's count.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace tui {

template <typename T, std::size_t N>
struct OneBased {
    std::array<T, N> items{};

    constexpr T& operator[](std::size_t i) {
        assert(i >= 1 && i <= N);
        return items[i - 1];
    }
    constexpr const T& operator[](std::size_t i) const {
        assert(i >= 1 && i <= N);
        return items[i - 1];
    }
    static constexpr std::size_t Size() { return N; }
    friend constexpr bool operator==(const OneBased&, const OneBased&) = default;
};

}  // namespace tui
