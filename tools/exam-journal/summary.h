// The summary of a set of tests: per class and section how many tests, how
// many of each grade, the mean grade and the mean share of right answers;
// and the retakes, students who took one section more than once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/grading.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

inline constexpr int LowestGrade = exam::LowestGrade;
inline constexpr int HighestGrade = exam::HighestGrade;

struct GradeCounts {
    std::array<int, HighestGrade - LowestGrade + 1> counts{};  // grades 2 to 5

    int& operator[](int grade) { return counts[static_cast<std::size_t>(grade - LowestGrade)]; }
    int operator[](int grade) const { return counts[static_cast<std::size_t>(grade - LowestGrade)]; }
    int Total() const;
};

struct GroupSummary {
    std::string className;  // as typed most often, in capitals where typed as often both ways
    int section = 0;
    int tests = 0;
    GradeCounts grades;
    double meanGrade = 0;
    double meanShare = 0;  // of right answers, 0 to 1
    int timeUp = 0;          // tests whose time ran out, as the answers record says
    bool timeKnown = false;  // the record has some of the group's tests
};

struct Retake {
    std::string surname;  // as first written
    std::string className;
    int section = 0;
    std::vector<int> grades;  // in the order taken
};

// The grades of one class over all its sections.
struct ClassGrades {
    std::string className;
    GradeCounts grades;
};

struct Summary {
    std::vector<GroupSummary> groups;  // by class (5А before 10Б), then section
    std::vector<Retake> retakes;       // by class, surname, section
    std::vector<ClassGrades> classes;  // by class
};

Summary Summarize(const std::vector<ExamResult>& results);

// Whether the answers record has a test of any group: the summary then
// counts the time-outs.
bool TimeKnown(const Summary& summary);

// "3,75", "-0,40": a number with two decimals and a decimal comma.
std::string DecimalComma(double value);
// "72%": a share of 0 to 1 as a rounded percentage.
std::string PercentOf(double share);

}  // namespace examjournal
