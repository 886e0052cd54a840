// What the tools print of code page 866 texts: every byte as the glyph the
// program shows, none of them a control character; widths in characters.
#include "tools/common/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp866.h"

namespace {

TEST(Utf8Test, EveryByteBecomesItsGlyphAndNoneControlsATerminal) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = tools::Utf8FromCp866(std::string(1, static_cast<char>(b)));
        const tui::Utf8Step step = tui::DecodeUtf8(utf8);
        SCOPED_TRACE(b);
        ASSERT_FALSE(step.invalid);
        EXPECT_EQ(step.length, utf8.size());
        EXPECT_EQ(step.codePoint, tui::Cp866Glyphs[static_cast<std::size_t>(b)]);
        EXPECT_TRUE(step.codePoint >= 0x20 && step.codePoint != 0x7F) << "a control character";
        EXPECT_EQ(tools::CharacterCount(utf8), 1U);
    }
    constexpr auto Word = tui::Cp866("Ёлка, ╔═╗ 9А");
    EXPECT_EQ(tools::Utf8FromCp866(Word), "Ёлка, ╔═╗ 9А");
    EXPECT_EQ(tools::CharacterCount("Ёлка, ╔═╗ 9А"), 12U);
    EXPECT_EQ(tools::CharacterCount("\xD0"), 1U);  // an unfinished character counts as one
}

}  // namespace
