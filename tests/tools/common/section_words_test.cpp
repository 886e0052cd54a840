// The sections' words the tools' texts are built from, and the check that a
// help text, wrapped anywhere, still says them.
#include "tools/common/section_words.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using tools::Says;
using tools::SectionsBy;

TEST(SectionWords, ComeFromTheProgramsTable) {
    EXPECT_EQ(tools::SectionNumbers.View(), "1–7");
    EXPECT_EQ(tools::SectionNumbersInWords.View(), "от 1 до 7");
    EXPECT_EQ(tools::SectionsAsking(20, SectionsBy::Number).View(), "1 и 6");
    EXPECT_EQ(tools::SectionsAsking(20, SectionsBy::FileName).View(), "vopros1.txt и vopros6.txt");
    EXPECT_EQ(tools::SectionsAsking(10, SectionsBy::Number).View(), "2, 3, 4, 5 и 7");
    // No section asks 15 questions, which gives an empty text.
    EXPECT_EQ(tools::SectionsAsking(15, SectionsBy::Number).View(), "");
    EXPECT_EQ(tools::FewestSectionQuestions(), 10);
    EXPECT_EQ(tools::Joined("раздел ", tui::Decimal(3), " из ", tools::SectionNumbers).View(), "раздел 3 из 1–7");
    // Six letters, one digit and the four characters of ".txt" make 11, so the capacity is filled
    // to the last character.
    EXPECT_EQ(tools::Joined<11>("vopros", tui::Decimal(7), ".txt").View(), "vopros7.txt") << "a text as long as its capacity";
}

TEST(SectionWords, AHelpSaysThemAcrossItsLineBreaks) {
    // The line feed and the two spaces of indent have to match the single space in the words
    // looked for. It is constexpr so that the static_assert below can use it.
    constexpr std::string_view help = "файлы vopros1.txt …\n  vopros7.txt, журнал";
    struct Case {
        std::string_view words;
        bool said;
    };
    // Spaces still count: the words without any around the ellipsis are not found, nor are words
    // that run past the end of the help, even by one space. Empty words are found.
    for (const Case& c : {Case{"vopros1.txt … vopros7.txt", true}, Case{"vopros1.txt … vopros7.txt, журнал", true},
                          Case{"файлы", true}, Case{"", true}, Case{"vopros1.txt … vopros8.txt", false},
                          Case{"vopros1.txt…vopros7.txt", false}, Case{"журнал ", false},
                          Case{"vopros7.txt, журнал ball.txt", false}})
        EXPECT_EQ(Says(help, c.words), c.said) << c.words;
    static_assert(Says(help, exam::QuestionFileNames));
}

}  // namespace
