// Choosing tests by class, section and surname, without regard to case.
#include "tools/exam-journal/selection.h"

#include <gtest/gtest.h>

#include "tests/tools/exam-journal/results_fixture.h"

namespace {

using examjournal::Selection;

// Reduces a selection to the journal line numbers it picks, so each expectation in the table is a
// short list of rows of the shared lesson. Vectors compare element by element, so the order of the
// picked results is checked along with their membership.
std::vector<int> LinesSelected(const Selection& selection) {
    std::vector<int> lines;
    for (const examjournal::ExamResult& result : examjournal::Select(journal_testing::Lesson(), selection))
        lines.push_back(result.line);
    return lines;
}

struct SelectionCase {
    const char* name;
    // Braces fill classes, sections and surnames in that order. An empty list sets no limit,
    // values in one list are alternatives, and the lists must all hold: in AllThree class 9А
    // leaves 1, 2, 4, 5, 7 and the surname cuts that to 1, 4, 7.
    Selection selection;
    std::vector<int> lines;
};

TEST(SelectionTest, FiltersCombineAndIgnoreCase) {
    const std::vector<SelectionCase> cases = {
        {"Nothing", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ClassInOtherCase", {{"9а"}, {}, {}}, {1, 2, 4, 5, 7}},
        {"ClassIsWhole", {{"9"}, {}, {}}, {}},
        {"TwoClasses", {{"9А", "10б"}, {}, {}}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Section", {{}, {2}, {}}, {3, 5, 6, 8}},
        {"SurnameLowerCase", {{}, {}, {"иванов"}}, {1, 4, 7, 8}},
        {"SurnameUpperCase", {{}, {}, {"ИВАНОВА"}}, {8}},
        {"SurnamePart", {{}, {}, {"ров"}}, {2, 3}},
        {"YoAsYe", {{}, {}, {"елкина"}}, {5}},
        {"YeAsYo", {{}, {}, {"ЁЛКИНА"}}, {5}},
        {"SurnameSpacesAround", {{}, {}, {"  Петрова "}}, {2}},
        {"AllThree", {{"9А"}, {1}, {"Иванов"}}, {1, 4, 7}},
        {"NoneFits", {{"11В"}, {}, {}}, {}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesSelected(c.selection), c.lines);
    }
}

TEST(SelectionTest, FoldingCoversEveryCyrillicLetterOfTheCodePage) {
    EXPECT_EQ(examjournal::Folded("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"), examjournal::Folded("абвгдежзийклмнопрстуфхцчшщъыьэюя"));
    EXPECT_EQ(examjournal::Folded("ЄЇЎ Smith"), examjournal::Folded("єїў SMITH"));
    EXPECT_EQ(examjournal::Folded("Иванов   Пётр"), examjournal::Folded("иванов петр"));
    // Surnames are found by part, yet folding must not drop endings, or a search for Иванова would
    // also bring in every Иванов.
    EXPECT_NE(examjournal::Folded("Иванов"), examjournal::Folded("Иванова"));
}

}  // namespace
