/*
 * Checks the conversions between code page 866 bytes, Unicode characters and UTF-8. The glyph
 * table is the common reference: the reverse lookup must agree with it for the high bytes, and its
 * entries must survive UTF-8 encoding and decoding. The tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/cp866.h"

namespace {

TEST(Cp866, LiteralsBecomeCodePageBytes) {
    constexpr auto text = tui::Cp866("Да Ёё №╔═█");
    const std::string_view expected = "\x84\xA0\x20\xF0\xF1\x20\xFC\xC9\xCD\xDB";
    EXPECT_EQ(text.view(), expected);
    // Five letters give a size of 5, though they take ten bytes in UTF-8; being a static_assert,
    // this also requires the conversion to work at compile time.
    static_assert(tui::Cp866("Выход").size() == 5);
    static_assert(tui::Cp866("abc").view() == "abc");
}

TEST(Cp866, EveryHighByteHasItsOwnGlyphAndMapsBack) {
    std::set<char32_t> seen;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char32_t glyph = tui::Cp866Glyphs[static_cast<std::size_t>(b)];
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of byte " << b << " appears twice";
        EXPECT_EQ(tui::ToCp866(glyph), b);
    }
}

TEST(Cp866, LowBytesShowAsPicturesNotControls) {
    // Starts at 1, so the glyph of byte 0 is not checked here.
    for (int b = 1; b < 0x20; ++b) EXPECT_GE(tui::Cp866Glyphs[static_cast<std::size_t>(b)], 0x80U) << b;
    EXPECT_EQ(tui::Cp866Glyphs[0x7F], U'⌂');
}

TEST(Cp866, CharactersOutsideTheCodePageHaveNoByte) {
    EXPECT_FALSE(tui::ToCp866(U'€').has_value());
    EXPECT_FALSE(tui::ToCp866(U'ą').has_value());
    EXPECT_EQ(tui::ToCp866(U'Я'), 0x9F);
}

TEST(Cp866, Utf8DecodingWaitsForTheRestAndRejectsMalformedBytes) {
    struct Case {
        std::string_view bytes;
        char32_t codePoint;
        std::size_t length;
        bool invalid;
    };
    // Length is the number of bytes used up: 0 asks for more input, while a malformed sequence
    // still has a length, so decoding can move on. For D0 followed by "A" it is 1, which leaves
    // the "A" to be decoded next. That literal is split because "\xD0A" would read as one hex
    // escape.
    const Case cases[] = {
        {"A", U'A', 1, false},
        {"\xD0\x96", U'Ж', 2, false},
        {"\xD0", 0, 0, false},              // incomplete: wait
        {"\xE2\x96", 0, 0, false},          // incomplete: wait
        {"\xE2\x96\x88", U'█', 3, false},
        {"\x80", 0, 1, true},               // stray continuation byte
        {"\xC0\xAF", 0, 2, true},           // overlong
        {"\xD0" "A", 0, 1, true},           // lead byte without continuation
        {"\xED\xA0\x80", 0, 3, true},       // surrogate
    };
    for (const auto& c : cases) {
        const auto step = tui::DecodeUtf8(c.bytes);
        EXPECT_EQ(step.length, c.length) << c.bytes;
        EXPECT_EQ(step.invalid, c.invalid) << c.bytes;
        // The code point counts only for a complete, valid sequence; the 0 in the other rows is
        // not compared.
        if (!c.invalid && c.length > 0) {
            EXPECT_EQ(step.codePoint, c.codePoint) << c.bytes;
        }
    }
}

TEST(Cp866, Utf8EncodingRoundTripsEveryGlyph) {
    for (char32_t glyph : tui::Cp866Glyphs) {
        // Four bytes hold the longest UTF-8 sequence; the view needs the length n, as no
        // terminator is counted on.
        char buffer[4];
        const std::size_t n = tui::EncodeUtf8(glyph, buffer);
        const auto back = tui::DecodeUtf8(std::string_view(buffer, n));
        EXPECT_EQ(back.length, n);
        EXPECT_EQ(back.codePoint, glyph);
    }
}

}  // namespace
