// The checksum of a question file as a test read it: CRC-32 (the polynomial
// of zip and PNG, reflected, 0xEDB88320), so that any change of one byte or
// a few is found. The loader adds every byte it takes; exam-journal reads
// the file again the same way and compares, to tell whether the questions a
// test asked are still the ones in the file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace exam {

namespace detail {
consteval std::array<std::uint32_t, 256> Crc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
inline constexpr std::array<std::uint32_t, 256> Crc32Entries = Crc32Table();
}  // namespace detail

class Crc32 {
public:
    constexpr void Add(unsigned char byte) { state_ = detail::Crc32Entries[(state_ ^ byte) & 0xFFU] ^ (state_ >> 8); }
    constexpr void Add(std::string_view bytes) {
        for (const char ch : bytes) Add(static_cast<unsigned char>(ch));
    }
    constexpr std::uint32_t Value() const { return state_ ^ 0xFFFFFFFFU; }

private:
    std::uint32_t state_ = 0xFFFFFFFFU;
};

// The check value every CRC-32 gives for "123456789".
static_assert([] {
    Crc32 crc;
    crc.Add(std::string_view("123456789"));
    return crc.Value();
}() == 0xCBF43926U);

}  // namespace exam
