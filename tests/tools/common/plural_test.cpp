// Russian numbers and nouns that agree.
#include "tools/common/plural.h"

#include <gtest/gtest.h>

namespace {

using tools::Counted;
namespace nouns = tools::nouns;

// The noun is a pointer to its set of forms, so one table can mix nouns.
struct AgreementCase {
    std::uint64_t count;
    const tools::NounForms* noun;
    const char* expected;
};

// The last two digits decide first: 11 to 14 take the plural of "вопросов". Otherwise the last
// digit does: 1 the singular, 2 to 4 "вопроса", the rest "вопросов". So 101 ends in 1 and gives
// "строка", but 111 ends in 11 and gives "строк"; 1000001 is singular again.
TEST(PluralTest, TheNounAgreesWithTheNumber) {
    const AgreementCase cases[] = {
        {0, &nouns::Question, "0 вопросов"},      {1, &nouns::Question, "1 вопрос"},
        {2, &nouns::Question, "2 вопроса"},       {4, &nouns::Question, "4 вопроса"},
        {5, &nouns::Question, "5 вопросов"},      {10, &nouns::Question, "10 вопросов"},
        {11, &nouns::Question, "11 вопросов"},    {12, &nouns::Question, "12 вопросов"},
        {14, &nouns::Question, "14 вопросов"},    {20, &nouns::Question, "20 вопросов"},
        {21, &nouns::Question, "21 вопрос"},      {22, &nouns::Question, "22 вопроса"},
        {25, &nouns::Question, "25 вопросов"},    {72, &nouns::Character, "72 символа"},
        {101, &nouns::Line, "101 строка"},        {111, &nouns::Line, "111 строк"},
        {112, &nouns::Line, "112 строк"},         {1175, &nouns::Character, "1175 символов"},
        {2, &nouns::Byte, "2 байта"},             {5, &nouns::Byte, "5 байт"},
        {1, &nouns::Error, "1 ошибка"},           {3, &nouns::Error, "3 ошибки"},
        {1000001, &nouns::Note, "1000001 замечание"},
    };
    for (const AgreementCase& c : cases) EXPECT_EQ(Counted(c.count, *c.noun), c.expected) << c.count;
}

// NounAfter returns the noun without its number. The first check runs at compile time, so the
// function must stay constexpr; 13 falls under the 11 to 14 exception, and 31 takes the singular.
TEST(PluralTest, TheFormAloneForTextsThatPlaceTheNumberThemselves) {
    static_assert(tools::NounAfter(3, nouns::Minute) == "минуты");
    EXPECT_EQ(tools::NounAfter(13, nouns::Second), "секунд");
    EXPECT_EQ(tools::NounAfter(31, nouns::Student), "ученик");
}

}  // namespace
