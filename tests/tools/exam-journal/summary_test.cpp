// The summary: counts per grade, means and retakes, classes in school order.
#include "tools/exam-journal/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/exam-journal/results_fixture.h"

namespace {

using journal_testing::Result;

// Checks how Summarize turns a flat list of results into groups by class and section, totals by
// class, and retakes by student and section. The tests feed it the shared Lesson or short lists
// made with Result, then compare counts, means, order and the spelling chosen for a class. Where
// entries are read by index, the size is asserted first, so a wrong count stops the test there.
// The last test covers the functions that write numbers as text.
TEST(SummaryTest, PerClassAndSection) {
    const examjournal::Summary summary = examjournal::Summarize(journal_testing::Lesson());
    ASSERT_EQ(summary.groups.size(), 3U);

    const examjournal::GroupSummary& first = summary.groups[0];  // 9А, section 1: grades 2, 5, 3, 5
    EXPECT_EQ(first.className, "9А");
    EXPECT_EQ(first.section, 1);
    EXPECT_EQ(first.tests, 4);
    // The index is the grade itself, so grades[5] is the number of fives.
    EXPECT_EQ(first.grades[5], 2);
    EXPECT_EQ(first.grades[4], 0);
    EXPECT_EQ(first.grades[3], 1);
    EXPECT_EQ(first.grades[2], 1);
    EXPECT_DOUBLE_EQ(first.meanGrade, 3.75);
    // Each test of section 1 has 20 questions, so the mean of the four shares equals the share of
    // all answers together: 57 / 80 = 0.7125.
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
    // A class total spans its sections: four tests of section 1 and one of section 2.
    EXPECT_EQ(summary.classes[0].grades.Total(), 5);
    EXPECT_EQ(summary.classes[0].grades[5], 3);
    EXPECT_EQ(summary.classes[1].className, "10Б");
    EXPECT_EQ(summary.classes[1].grades.Total(), 3);
}

TEST(SummaryTest, RetakesListEveryGradeInOrder) {
    std::vector<examjournal::ExamResult> results = journal_testing::Lesson();
    results.push_back(Result(9, "Сидоров", "10Б", 3, 5, 3));  // another section is no retake
    results.push_back(Result(10, "Иванов", "10Б", 1, 5, 2));  // another class, another student
    // Matches the lesson's Сидоров of 10Б in section 2 apart from letter case, so grades 3 and 5
    // make one retake.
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

// A class typed in two cases is one class, shown as typed most often, or
// in capitals where typed as often both ways: in its groups, its chart and
// its retakes. A namesake in another class is another student.
TEST(SummaryTest, AClassTypedInTwoCasesIsOneClass) {
    struct Case {
        std::vector<std::string> typed;  // each a test of section 1
        std::string shown;
    };
    // A tie goes to capitals whichever was typed first; otherwise the majority wins, even in lower
    // case. The later cases show that е and ё count as the same letter, and that one space or two
    // make no difference, though the spelling shown keeps its two spaces.
    const std::vector<Case> cases = {
        {{"9б", "9Б"}, "9Б"},
        {{"9Б", "9б"}, "9Б"},
        {{"9б", "9б", "9Б"}, "9б"},
        {{"9б", "9Б", "9Б"}, "9Б"},
        {{"10a", "10A", "10a"}, "10a"},
        {{"7ё", "7Ё"}, "7Ё"},
        {{"7е", "7Ё"}, "7Ё"},
        {{"9 Б", "9  б", "9  б"}, "9  б"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front() + " " + c.typed.back());
        std::vector<examjournal::ExamResult> results;
        for (const std::string& className : c.typed)
            results.push_back(Result(static_cast<int>(results.size()) + 1, "Иванов", className, 1, 10, 3));
        const examjournal::Summary summary = examjournal::Summarize(results);
        ASSERT_EQ(summary.groups.size(), 1U);
        EXPECT_EQ(summary.groups[0].className, c.shown);
        EXPECT_EQ(summary.groups[0].tests, static_cast<int>(c.typed.size()));
        ASSERT_EQ(summary.classes.size(), 1U);
        EXPECT_EQ(summary.classes[0].className, c.shown);
        // Were the spellings kept apart, a pair such as 9б and 9Б would be two students with one
        // test each, and no retake.
        ASSERT_EQ(summary.retakes.size(), 1U) << "one student, one section, taken more than once";
        EXPECT_EQ(summary.retakes[0].className, c.shown);
    }

    const std::vector<examjournal::ExamResult> namesakes = {
        Result(1, "Петров", "9А", 1, 10, 3), Result(2, "Петров", "9Б", 1, 12, 4),
        Result(3, "петров", "9б", 1, 15, 4), Result(4, "Петров П.", "9А", 1, 18, 5)};
    const examjournal::Summary summary = examjournal::Summarize(namesakes);
    ASSERT_EQ(summary.retakes.size(), 1U) << "Петров of 9Б alone took the section twice";
    EXPECT_EQ(summary.retakes[0].className, "9Б");
    // Equal grades are both kept, as the list has an entry for each test taken.
    EXPECT_EQ(summary.retakes[0].grades, (std::vector<int>{4, 4}));
}

TEST(SummaryTest, ClassesInSchoolOrder) {
    const std::vector<examjournal::ExamResult> results = {
        Result(1, "А", "11А", 1, 10, 3), Result(2, "Б", "5Б", 1, 10, 3), Result(3, "В", "учитель", 1, 10, 3),
        Result(4, "Г", "10В", 1, 10, 3), Result(5, "Д", "5А", 1, 10, 3), Result(6, "Е", "5а", 1, 10, 3),
    };
    std::vector<std::string> order;
    for (const auto& group : examjournal::Summarize(results).groups) order.push_back(group.className);
    // 5А and 5а share a group, so six results give five. Classes go by the value of their number,
    // 5 before 10, where plain text order would put 10В before 5А; the class without a number
    // comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"учитель", "5А", "5Б", "10В", "11А"}));
}

TEST(SummaryTest, NumbersInRussianForm) {
    EXPECT_EQ(examjournal::DecimalComma(3.75), "3,75");
    EXPECT_EQ(examjournal::DecimalComma(4), "4,00");
    EXPECT_EQ(examjournal::DecimalComma(10.0 / 3), "3,33");
    // The share is rounded to the nearest whole percent: 66.67 gives 67, not 66.
    EXPECT_EQ(examjournal::PercentOf(2.0 / 3), "67%");
    EXPECT_EQ(examjournal::PercentOf(1), "100%");
}

}  // namespace
