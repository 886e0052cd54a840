// Conversion of UTF-8 and Windows-1251 question files to code page 866 with
// CR LF line ends.
#include "tools/exam-check/convert.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/folder.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tui/cp866.h"

namespace examcheck {
void PrintTo(const Unconvertible& u, std::ostream* os) {
    *os << u.line << ":" << u.column << " U+" << std::hex << static_cast<unsigned>(u.character) << " malformed "
        << u.malformed << " byte " << static_cast<unsigned>(u.byte);
}
}  // namespace examcheck

namespace {

using examcheck::Encoding;
using testing_support::Bytes;

constexpr auto Question = tui::Cp866("Сколько бит в байте? Ёж, ёлка, №5");
constexpr auto Variant = tui::Cp866("1) восемь");
constexpr std::string_view QuestionUtf8 = "Сколько бит в байте? Ёж, ёлка, №5";
constexpr std::string_view VariantUtf8 = "1) восемь";

struct ConvertCase {
    const char* name;
    std::string input;
    Encoding from;
    std::string expected;
};

TEST(ConvertTest, GivesCodePage866WithCarriageReturnLineFeed) {
    const std::string expected = Bytes(Question, "\r\n", Variant, "\r\n", "#1", "\r\n");
    const std::string q1251 = toolstest::Windows1251(QuestionUtf8);
    const std::string v1251 = toolstest::Windows1251(VariantUtf8);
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
    EXPECT_EQ(examcheck::ConvertToCp866(Bytes(QuestionUtf8, "\n#1"), Encoding::Utf8).lines, 2u);
}

struct RefusedCase {
    const char* name;
    std::string input;
    Encoding from;
    std::vector<examcheck::Unconvertible> refused;
};

TEST(ConvertTest, RefusesWhatCodePage866CannotHoldWithLineAndColumn) {
    const std::vector<RefusedCase> cases = {
        {"Dashes", "Да\nэто — тире, а это – нет\n", Encoding::Utf8,
         {{2, 5, U'—', false, 0xE2}, {2, 19, U'–', false, 0xE2}}},
        {"Guillemets", "«бит»", Encoding::Utf8, {{1, 1, U'«', false, 0xC2}, {1, 5, U'»', false, 0xC2}}},
        {"ColumnsAfterTheByteOrderMark", "\xEF\xBB\xBF" "a≤b", Encoding::Utf8, {{1, 2, U'≤', false, 0xE2}}},
        {"MalformedUtf8", "ok\nab\xFF\n", Encoding::Utf8, {{2, 3, 0, true, 0xFF}}},
        {"Utf8CutShort", "ab\xD0", Encoding::Utf8, {{1, 3, 0, true, 0xD0}}},
        {"Windows1251Dash", "a\x97" "b", Encoding::Windows1251, {{1, 2, U'—', false, 0x97}}},
        {"Windows1251Unassigned", "\r\n\x98", Encoding::Windows1251, {{2, 1, 0, true, 0x98}}},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(examcheck::ConvertToCp866(c.input, c.from).refused, c.refused);
    }
}

}  // namespace
