// The Windows-1251 table and the guess of a file's code page.
#include "tools/exam-check/encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/folder.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tools/exam-check/cp1251.h"
#include "base/cp866.h"

namespace {

using examcheck::Encoding;

// Checks how bytes are read as characters before a file is judged or converted. The first tests
// compare the Windows-1251 table with the alphabet and with code page 866. The next feed texts in
// known encodings to the guess, including the sample banks rewritten in the two other encodings.
// The last ones cover counting characters and the names by which encodings are shown and chosen.
TEST(Windows1251Test, MapsTheRussianAlphabet) {
    constexpr std::u32string_view upper = U"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    constexpr std::u32string_view lower = U"абвгдежзийклмнопрстуфхцчшщъыьэюя";
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(examcheck::FromWindows1251(static_cast<std::uint8_t>(0xC0 + i)), upper[i]) << i;
        EXPECT_EQ(examcheck::FromWindows1251(static_cast<std::uint8_t>(0xE0 + i)), lower[i]) << i;
    }
    // Ё and ё lie outside the two runs of 32 letters checked by the loop, so they need lines of
    // their own.
    EXPECT_EQ(examcheck::FromWindows1251(0xA8), U'Ё');
    EXPECT_EQ(examcheck::FromWindows1251(0xB8), U'ё');
    EXPECT_EQ(examcheck::FromWindows1251(0xB9), U'№');
    EXPECT_EQ(examcheck::FromWindows1251(0x97), U'—');
    // 0x98 has no character in Windows-1251, and the table must say so instead of giving some
    // sign.
    EXPECT_EQ(examcheck::FromWindows1251(0x98), examcheck::NoCharacter);
    EXPECT_EQ(examcheck::FromWindows1251('#'), U'#');
}

TEST(Windows1251Test, EveryRussianLetterHasItsPlaceInCodePage866) {
    // The counter is wider than a byte: a uint8_t would wrap from 0xFF to 0 and the loop would not
    // end.
    for (unsigned byte = 0xC0; byte <= 0xFF; ++byte) {
        const char32_t letter = examcheck::FromWindows1251(static_cast<std::uint8_t>(byte));
        const auto cp866 = tui::ToCp866(letter);
        ASSERT_TRUE(cp866.has_value()) << byte;
        // Having a place is not enough. Looking the byte up again catches a letter that was sent
        // to another letter's place.
        EXPECT_EQ(tui::Cp866Glyphs[*cp866], letter);
    }
    EXPECT_EQ(tui::ToCp866(examcheck::FromWindows1251(0xA8)), 0xF0);  // Ё
    EXPECT_EQ(tui::ToCp866(examcheck::FromWindows1251(0xB8)), 0xF1);  // ё
}

struct GuessCase {
    const char* name;
    std::string bytes;
    Encoding expected;
};

TEST(GuessEncodingTest, TellsTheCodePagesApart) {
    constexpr auto question866 = tui::Cp866("Какое значение будет у переменной s после цикла?");
    const std::string utf8 = "Какое значение будет у переменной s после цикла?";
    // Five lines with 39 Russian letters each, 195 in all, against one stray byte. A single
    // damaged byte must not turn the guess away from UTF-8.
    std::string damagedUtf8;
    for (int i = 0; i < 5; ++i) damagedUtf8 += utf8 + "\r\n";
    damagedUtf8 += "\xFF\r\n";
    // Capitals have rows of their own because they occupy other bytes than small letters in both
    // code pages. Plain ASCII reads the same in the three encodings, so the guess falls to Cp866,
    // even after a byte order mark and for an empty file.
    const std::vector<GuessCase> cases = {
        {"Cp866", std::string(question866.view()), Encoding::Cp866},
        {"Utf8", utf8, Encoding::Utf8},
        {"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + utf8, Encoding::Utf8},
        {"Utf8WithOneDamagedByte", damagedUtf8, Encoding::Utf8},
        {"Windows1251", toolstest::Windows1251(utf8), Encoding::Windows1251},
        {"Windows1251Capitals", toolstest::Windows1251("ОТВЕТ: СИНТАКСИС ОПЕРАТОРА"), Encoding::Windows1251},
        {"Cp866Capitals", std::string(tui::Cp866("ОТВЕТ: СИНТАКСИС ОПЕРАТОРА").view()), Encoding::Cp866},
        {"Ascii", "begin writeln(x) end.", Encoding::Cp866},
        {"ByteOrderMarkAndAscii", "\xEF\xBB\xBF#1", Encoding::Cp866},
        {"Empty", "", Encoding::Cp866},
    };
    for (const GuessCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(examcheck::GuessEncoding(c.bytes), c.expected);
    }
}

TEST(GuessEncodingTest, SampleBanksAreCodePage866AndTheirUtf8FormIsNot) {
    for (int section = 1; section <= 7; ++section) {
        const std::string name = "vopros" + std::to_string(section) + ".txt";
        SCOPED_TRACE(name);
        const std::string bytes = test_support::ReadFile(std::string(EXAM_SAMPLES_DIR) + "/" + name);
        EXPECT_EQ(examcheck::GuessEncoding(bytes), Encoding::Cp866);
        std::string utf8;
        // Four bytes hold the longest UTF-8 sequence of one character.
        std::array<char, 4> buffer{};
        for (const char ch : bytes) {
            // A plain char may be signed; used directly, a byte from 0x80 up would become a
            // negative index into the glyph table.
            const auto byte = static_cast<unsigned char>(ch);
            // ASCII, with its CR and LF, stands for itself, so just the upper half is looked up.
            const char32_t character = byte < 0x80 ? char32_t{byte} : tui::Cp866Glyphs[byte];
            utf8.append(buffer.data(), tui::EncodeUtf8(character, buffer.data()));
        }
        EXPECT_EQ(examcheck::GuessEncoding(utf8), Encoding::Utf8);
        EXPECT_EQ(examcheck::GuessEncoding(toolstest::Windows1251(utf8)), Encoding::Windows1251);
    }
}

TEST(CharacterCountTest, CountsCodePointsInUtf8AndBytesOtherwise) {
    EXPECT_EQ(examcheck::CharacterCount("ёжик", Encoding::Utf8), 4u);
    // The same 8 bytes hold four two-byte letters in UTF-8 but eight characters in a one-byte code
    // page.
    EXPECT_EQ(examcheck::CharacterCount("ёжик", Encoding::Cp866), 8u);
    // A malformed byte counts as one character, so a column after it still moves on by one.
    EXPECT_EQ(examcheck::CharacterCount("a\xFF" "b", Encoding::Utf8), 3u);
    EXPECT_EQ(examcheck::CharacterCount("a\xD0", Encoding::Utf8), 2u) << "a sequence cut short at the end";
}

// Each encoding's name in messages, the word --from takes and writes, and
// the other spellings it takes.
TEST(EncodingNamesTest, OneTableGivesTheNamesAndTheWordsOfFrom) {
    struct Names {
        Encoding encoding;
        std::string_view shown;
        std::string_view word;
    };
    // Each word is taken back to its encoding, so what a message advises after --from is also
    // accepted there.
    for (const Names& n : {Names{Encoding::Utf8, "UTF-8", "utf-8"}, Names{Encoding::Windows1251, "Windows-1251", "cp1251"},
                           Names{Encoding::Cp866, "866", "cp866"}}) {
        EXPECT_EQ(examcheck::EncodingName(n.encoding), n.shown);
        EXPECT_EQ(examcheck::FromWord(n.encoding), n.word);
        EXPECT_EQ(examcheck::EncodingOfFromWord(n.word), n.encoding) << n.word;
    }
    struct Spelling {
        std::string_view word;
        std::optional<Encoding> encoding;
    };
    // Letter case is not ignored: "UTF-8" is a listed spelling, "CP866" is not. Unknown and empty
    // words give no encoding instead of a default.
    for (const Spelling& s : {Spelling{"utf8", Encoding::Utf8}, Spelling{"UTF-8", Encoding::Utf8},
                              Spelling{"windows-1251", Encoding::Windows1251},
                              Spelling{"Windows-1251", Encoding::Windows1251}, Spelling{"866", Encoding::Cp866},
                              Spelling{"", std::nullopt}, Spelling{"koi8", std::nullopt}, Spelling{"CP866", std::nullopt}})
        EXPECT_EQ(examcheck::EncodingOfFromWord(s.word), s.encoding) << s.word;
}

}  // namespace
