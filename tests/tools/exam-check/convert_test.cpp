// Conversion of UTF-8 and Windows-1251 question files to code page 866 with
// CR LF line ends.
#include "tools/exam-check/convert.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/folder.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "base/cp866.h"

namespace examcheck {
// Converts small texts to code page 866 and back to UTF-8, and compares the exact bytes, the
// characters refused and the signs replaced. The tests are mostly tables: a row names its input
// and encoding, and a loop passes it to ConvertToCp866, so no guess of the encoding takes part.
// The last test goes the other way and then returns, to show that the two directions agree.
// PrintTo makes a refused character readable when a comparison fails; it stands in examcheck
// because GoogleTest finds it through the namespace of its argument.
void PrintTo(const Unconvertible& u, std::ostream* os) {
    *os << u.line << ":" << u.column << " U+" << std::hex << static_cast<unsigned>(u.character) << " malformed "
        << u.malformed << " byte " << static_cast<unsigned>(u.byte);
}
}  // namespace examcheck

namespace {

using examcheck::Encoding;
using test_support::Bytes;

// Ё, ё and № lie outside the runs of the alphabet in both code pages, so a conversion that merely
// shifted letter ranges would fail on this text.
constexpr auto Question = tui::Cp866("Сколько бит в байте? Ёж, ёлка, №5");
constexpr auto Variant = tui::Cp866("1) восемь");
// The same two lines as above in UTF-8. Change them together, or the inputs no longer match the
// expected bytes.
constexpr std::string_view QuestionUtf8 = "Сколько бит в байте? Ёж, ёлка, №5";
constexpr std::string_view VariantUtf8 = "1) восемь";

struct ConvertCase {
    const char* name;
    std::string input;
    Encoding from;
    std::string expected;
};

TEST(ConvertTest, GivesCodePage866WithCarriageReturnLineFeed) {
    // One result serves all the rows made from this question. They differ in encoding, byte order
    // mark and line ends, and none of that may show in the output.
    const std::string expected = Bytes(Question, "\r\n", Variant, "\r\n", "#1", "\r\n");
    const std::string q1251 = toolstest::Windows1251(QuestionUtf8);
    const std::string v1251 = toolstest::Windows1251(VariantUtf8);
    // CR LF ends one line, and a CR or LF by itself ends one too. In "A\r\r\nB" the first CR ends
    // A, the following CR LF ends an empty line, and B, which has no line end, is given one. An
    // empty input stays empty and gains no line end.
    const std::vector<ConvertCase> cases = {
        {"Utf8LineFeed", Bytes(QuestionUtf8, "\n", VariantUtf8, "\n#1\n"), Encoding::Utf8, expected},
        {"Utf8CarriageReturnLineFeed", Bytes(QuestionUtf8, "\r\n", VariantUtf8, "\r\n#1\r\n"), Encoding::Utf8,
         expected},
        {"Utf8ByteOrderMark", Bytes("\xEF\xBB\xBF", QuestionUtf8, "\n", VariantUtf8, "\n#1\n"), Encoding::Utf8,
         expected},
        {"Utf8CarriageReturnAlone", Bytes(QuestionUtf8, "\r", VariantUtf8, "\r#1\r"), Encoding::Utf8, expected},
        {"Utf8NoLastLineEnd", Bytes(QuestionUtf8, "\n", VariantUtf8, "\n#1"), Encoding::Utf8, expected},
        {"Utf8MixedLineEnds", Bytes(QuestionUtf8, "\r\n", VariantUtf8, "\n#1\r"), Encoding::Utf8, expected},
        {"Windows1251LineFeed", Bytes(q1251, "\n", v1251, "\n#1\n"), Encoding::Windows1251, expected},
        {"Windows1251CarriageReturnLineFeed", Bytes(q1251, "\r\n", v1251, "\r\n#1\r\n"), Encoding::Windows1251,
         expected},
        {"Cp866LineEndsOnly", Bytes(Question, "\n", Variant, "\n#1\n"), Encoding::Cp866, expected},
        {"EmptyLinesStay", "A\n\n\nB\n", Encoding::Utf8, "A\r\n\r\n\r\nB\r\n"},
        {"CarriageReturnsInARowAreEmptyLines", "A\r\r\nB", Encoding::Utf8, "A\r\n\r\nB\r\n"},
        {"Empty", "", Encoding::Utf8, ""},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        const examcheck::Conversion conversion = examcheck::ConvertToCp866(c.input, c.from);
        EXPECT_TRUE(conversion.refused.empty());
        EXPECT_EQ(conversion.bytes, c.expected);
    }
    // The last line counts even without a line end: the question and "#1" make 2.
    EXPECT_EQ(examcheck::ConvertToCp866(Bytes(QuestionUtf8, "\n#1"), Encoding::Utf8).lines, 2u);
}

// An entry of refused holds line, column, character, whether the bytes are malformed, and the
// first byte in the input. Lines and columns start at 1. Malformed input has no character, so 0
// stands there.
struct RefusedCase {
    const char* name;
    std::string input;
    Encoding from;
    std::vector<examcheck::Unconvertible> refused;
};

TEST(ConvertTest, RefusesWhatCodePage866CannotHoldWithLineAndColumn) {
    // Columns count characters of the input, not bytes or converted columns. In "это €5" the euro
    // sign is column 5, though three two-byte letters and a space put it at byte 8. A byte order
    // mark takes no column; a tab or an ellipsis takes one, whatever it grows to. Both signs of
    // the first row are expected, so the conversion goes on after a refusal. Literals such as
    // "a\x88" "b" are split because the b would otherwise be read as another hex digit.
    const std::vector<RefusedCase> cases = {
        {"Euro", "Да\nэто €5, а это ∑\n", Encoding::Utf8, {{2, 5, U'€', false, 0xE2}, {2, 15, U'∑', false, 0xE2}}},
        {"ColumnsAfterTheByteOrderMark", "\xEF\xBB\xBF" "a☺b", Encoding::Utf8, {{1, 2, U'☺', false, 0xE2}}},
        {"ColumnsAfterATabAreTheInputs", "\t€", Encoding::Utf8, {{1, 2, U'€', false, 0xE2}}},
        {"ColumnsAfterAStandIn", "…€", Encoding::Utf8, {{1, 2, U'€', false, 0xE2}}},
        {"MalformedUtf8", "ok\nab\xFF\n", Encoding::Utf8, {{2, 3, 0, true, 0xFF}}},
        {"Utf8CutShort", "ab\xD0", Encoding::Utf8, {{1, 3, 0, true, 0xD0}}},
        {"Windows1251Euro", "a\x88" "b", Encoding::Windows1251, {{1, 2, U'€', false, 0x88}}},
        {"Windows1251Unassigned", "\r\n\x98", Encoding::Windows1251, {{2, 1, 0, true, 0x98}}},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(examcheck::ConvertToCp866(c.input, c.from).refused, c.refused);
    }
}

struct ReplacedCase {
    const char* name;
    std::string input;
    Encoding from;
    std::string expected;  // the converted file
    std::vector<examcheck::Replacement> replaced;
};

// What word processors write becomes plain signs, each noted at its line and
// column in the teacher's file; a tab becomes spaces up to the next multiple
// of 8 of the converted line.
TEST(ConvertTest, PutsTypographicSignsAndTabsInPlainSigns) {
    // After "ab" a tab fills columns 3 to 8 with 6 spaces; after "abcdefgh" the line is already at
    // a multiple of 8, so the tab adds a full 8. Signs that simply vanish, such as the soft
    // hyphen, are still noted, with an empty text. Input already in code page 866 goes through the
    // same tab step, so it is not copied blindly.
    const std::vector<ReplacedCase> cases = {
        {"Quotes", "«а» “b” „c“ ‘d’", Encoding::Utf8, Bytes(tui::Cp866("\"а\" \"b\" \"c\" 'd'"), "\r\n"),
         {{1, 1, U'«', "\""}, {1, 3, U'»', "\""}, {1, 5, U'“', "\""}, {1, 7, U'”', "\""}, {1, 9, U'„', "\""},
          {1, 11, U'“', "\""}, {1, 13, U'‘', "'"}, {1, 15, U'’', "'"}}},
        {"DashesAndEllipsis", "a—b\nc – d…", Encoding::Utf8, "a-b\r\nc - d...\r\n",
         {{1, 2, U'—', "-"}, {2, 3, U'–', "-"}, {2, 6, U'…', "..."}}},
        {"Comparisons", "a≤b≥c≠d×e÷f", Encoding::Utf8, "a<=b>=c<>d*e/f\r\n",
         {{1, 2, U'≤', "<="}, {1, 4, U'≥', ">="}, {1, 6, U'≠', "<>"}, {1, 8, U'×', "*"}, {1, 10, U'÷', "/"}}},
        {"SpacesAndInvisibleSigns", "a\u00A0b\u2009c\u00ADd\u200Be", Encoding::Utf8, "a b cde\r\n",
         {{1, 2, U'\u00A0', " "}, {1, 4, U'\u2009', " "}, {1, 6, U'\u00AD', ""}, {1, 8, U'\u200B', ""}}},
        {"TabsToTheNextMultipleOfEight", "\tA\nab\tB\nabcdefg\tC\nabcdefgh\tD", Encoding::Utf8,
         "        A\r\nab      B\r\nabcdefg C\r\nabcdefgh        D\r\n",
         {{1, 1, U'\t', "        "}, {2, 3, U'\t', "      "}, {3, 8, U'\t', " "}, {4, 9, U'\t', "        "}}},
        // Tab stops count the converted line: an ellipsis takes three columns.
        {"TabAfterAStandIn", "…\tA", Encoding::Utf8, "...     A\r\n", {{1, 1, U'…', "..."}, {1, 2, U'\t', "     "}}},
        {"TabsInCodePage866", Bytes(tui::Cp866("Ёж"), "\tx\n"), Encoding::Cp866,
         Bytes(tui::Cp866("Ёж"), "      x\r\n"), {{1, 3, U'\t', "      "}}},
        {"Windows1251Dash", "a\x97" "b\xAB\xBB", Encoding::Windows1251, "a-b\"\"\r\n",
         {{1, 2, U'—', "-"}, {1, 4, U'«', "\""}, {1, 5, U'»', "\""}}},
        // Code page 866 keeps its own no-break space: the file is the program's already.
        {"NoBreakSpaceOf866Stays", "a\xFF" "b", Encoding::Cp866, "a\xFF" "b\r\n", {}},
    };
    for (const ReplacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const examcheck::Conversion conversion = examcheck::ConvertToCp866(c.input, c.from);
        EXPECT_TRUE(conversion.refused.empty());
        EXPECT_EQ(conversion.bytes, c.expected);
        EXPECT_EQ(conversion.replaced, c.replaced);
    }
}

TEST(ConvertTest, BackToUtf8ForEditingWithTheLineEndsAsked) {
    using examcheck::LineEndStyle;
    // The tab is there on purpose: ConvertToCp866 would spread it into spaces, while the way to
    // UTF-8 must leave it.
    const std::string bank = Bytes(Question, "\r\n", "\t", Variant, "\r\n#1\r\n");
    const std::string utf8 = Bytes(QuestionUtf8, "\n\t", VariantUtf8, "\n#1\n");
    const examcheck::Conversion lf = examcheck::ConvertToUtf8(bank, Encoding::Cp866, LineEndStyle::LineFeed);
    EXPECT_EQ(lf.bytes, utf8) << "tabs stay as they are";
    EXPECT_TRUE(lf.refused.empty());
    EXPECT_TRUE(lf.replaced.empty());
    EXPECT_EQ(lf.lines, 3u);
    EXPECT_EQ(examcheck::ConvertToUtf8(bank, Encoding::Cp866, LineEndStyle::CarriageReturnLineFeed).bytes,
              Bytes(QuestionUtf8, "\r\n\t", VariantUtf8, "\r\n#1\r\n"));
    // Every byte of code page 866 has its character, and the way back gives the same file.
    std::string everyByte;
    // Control bytes are left out because some of them are tabs or line ends. 0xFF, the no-break
    // space, is left out because it comes back from UTF-8 as a plain space. The counter is an int,
    // since an unsigned char could not reach 0x100 and the loop would not end.
    for (int byte = 0x20; byte < 0x100; ++byte)
        if (byte != 0xFF) everyByte += static_cast<char>(byte);
    // The way back ends the last line with CR LF, so the text needs that ending from the start to
    // compare equal.
    everyByte += "\r\n";
    const examcheck::Conversion there = examcheck::ConvertToUtf8(everyByte, Encoding::Cp866, LineEndStyle::LineFeed);
    EXPECT_TRUE(there.refused.empty());
    const examcheck::Conversion back = examcheck::ConvertToCp866(there.bytes, Encoding::Utf8);
    EXPECT_TRUE(back.refused.empty());
    // Equality also shows that no character in the range is taken for a typographic sign and
    // swapped on its way back.
    EXPECT_EQ(back.bytes, everyByte);
    // Windows-1251 input can be turned to UTF-8 as well, with its CR LF reduced to the LF asked
    // for.
    EXPECT_EQ(examcheck::ConvertToUtf8(toolstest::Windows1251("Ёж\r\n"), Encoding::Windows1251, LineEndStyle::LineFeed).bytes,
              "Ёж\n");
}

}  // namespace
