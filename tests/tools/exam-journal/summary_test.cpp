// The summary: counts per grade, means and retakes, classes in school order.
#include "tools/exam-journal/summary.h"

#include <gtest/gtest.h>

#include "tests/tools/exam-journal/results_fixture.h"

namespace {

using journal_testing::Result;

// Checks the summary of the shared lesson at two levels: groups, one for each class and section,
// and classes, which join the sections of a class.
TEST(SummaryTest, PerClassAndSection) {
    const examjournal::Summary summary = examjournal::Summarize(journal_testing::Lesson());
    // An ASSERT, since the indexing below would run past the end if groups were lacking.
    ASSERT_EQ(summary.groups.size(), 3U);

    const examjournal::GroupSummary& first = summary.groups[0];  // 9А, section 1: grades 2, 5, 3, 5
    EXPECT_EQ(first.className, "9А");
    EXPECT_EQ(first.section, 1);
    EXPECT_EQ(first.tests, 4);
    // The grade itself is the index, so grades[5] counts the fives.
    EXPECT_EQ(first.grades[5], 2);
    EXPECT_EQ(first.grades[4], 0);
    EXPECT_EQ(first.grades[3], 1);
    EXPECT_EQ(first.grades[2], 1);
    // (2 + 5 + 3 + 5) / 4 = 3.75.
    EXPECT_DOUBLE_EQ(first.meanGrade, 3.75);
    EXPECT_DOUBLE_EQ(first.meanShare, (8 + 17 + 14 + 18) / 80.0);

    const examjournal::GroupSummary& second = summary.groups[1];  // 9А, section 2
    EXPECT_EQ(second.className, "9А");
    EXPECT_EQ(second.section, 2);
    EXPECT_EQ(second.tests, 1);
    EXPECT_DOUBLE_EQ(second.meanShare, 0.9);

    const examjournal::GroupSummary& third = summary.groups[2];  // 10Б after 9А
    EXPECT_EQ(third.className, "10Б");
    EXPECT_EQ(third.tests, 3);
    EXPECT_EQ(third.grades[3] + third.grades[4] + third.grades[5], 3);
    EXPECT_DOUBLE_EQ(third.meanGrade, 4.0);
    EXPECT_DOUBLE_EQ(third.meanShare, 25 / 30.0);

    ASSERT_EQ(summary.classes.size(), 2U);
    EXPECT_EQ(summary.classes[0].className, "9А");
    EXPECT_EQ(summary.classes[0].grades.Total(), 5);
    // Two fives from section 1 and one from section 2.
    EXPECT_EQ(summary.classes[0].grades[5], 3);
    EXPECT_EQ(summary.classes[1].className, "10Б");
    EXPECT_EQ(summary.classes[1].grades.Total(), 3);
}

// A retake is the same surname, class and section again. The shared lesson holds the earlier
// attempts, and each added row differs from them in one way that matters.
TEST(SummaryTest, RetakesListEveryGradeInOrder) {
    std::vector<examjournal::ExamResult> results = journal_testing::Lesson();
    results.push_back(Result(9, "Сидоров", "10Б", 3, 5, 3));  // another section is no retake
    results.push_back(Result(10, "Иванов", "10Б", 1, 5, 2));  // another class, another student
    // Matches an earlier row despite its lower case, and the entry keeps the earlier spelling,
    // Сидоров.
    results.push_back(Result(11, "сидоров", "10б", 2, 9, 5));
    const examjournal::Summary summary = examjournal::Summarize(results);
    ASSERT_EQ(summary.retakes.size(), 2U);
    EXPECT_EQ(summary.retakes[0].surname, "Иванов");
    EXPECT_EQ(summary.retakes[0].className, "9А");
    EXPECT_EQ(summary.retakes[0].section, 1);
    EXPECT_EQ(summary.retakes[0].grades, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(summary.retakes[1].surname, "Сидоров");
    EXPECT_EQ(summary.retakes[1].section, 2);
    EXPECT_EQ(summary.retakes[1].grades, (std::vector<int>{3, 5}));
}

// A class without a number comes first, then classes by number and letter. Plain text order would
// put 10В and 11А before 5А. Six results give five groups because 5а joins 5А.
TEST(SummaryTest, ClassesInSchoolOrder) {
    const std::vector<examjournal::ExamResult> results = {
        Result(1, "А", "11А", 1, 10, 3), Result(2, "Б", "5Б", 1, 10, 3), Result(3, "В", "учитель", 1, 10, 3),
        Result(4, "Г", "10В", 1, 10, 3), Result(5, "Д", "5А", 1, 10, 3), Result(6, "Е", "5а", 1, 10, 3),
    };
    std::vector<std::string> order;
    // The loop keeps the whole temporary summary alive while it walks its groups member.
    for (const auto& group : examjournal::Summarize(results).groups) order.push_back(group.className);
    EXPECT_EQ(order, (std::vector<std::string>{"учитель", "5А", "5Б", "10В", "11А"}));
}

// Means get two decimals and a comma, even when whole. Shares run from 0 to 1 and are rounded, not
// cut: 2/3 is 66.67 percent and shows as 67%.
TEST(SummaryTest, NumbersInRussianForm) {
    EXPECT_EQ(examjournal::DecimalComma(3.75), "3,75");
    EXPECT_EQ(examjournal::DecimalComma(4), "4,00");
    EXPECT_EQ(examjournal::DecimalComma(10.0 / 3), "3,33");
    EXPECT_EQ(examjournal::PercentOf(2.0 / 3), "67%");
    EXPECT_EQ(examjournal::PercentOf(1), "100%");
}

}  // namespace
