#include "tools/exam-journal/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <tuple>

#include "tools/exam-journal/selection.h"

namespace examjournal {

namespace {

// Classes in school order: by the number they start with, then the rest.
struct ClassKey {
    long number = -1;  // -1: no number in front
    std::u32string rest;

    explicit ClassKey(const std::string& className) {
        const std::u32string folded = Folded(className);
        std::size_t digits = 0;
        while (digits < folded.size() && digits < 6 && folded[digits] >= U'0' && folded[digits] <= U'9') ++digits;
        if (digits > 0) {
            number = 0;
            for (std::size_t i = 0; i < digits; ++i) number = number * 10 + static_cast<long>(folded[i] - U'0');
        }
        rest = folded.substr(digits);
    }
    friend bool operator<(const ClassKey& a, const ClassKey& b) {
        return std::tie(a.number, a.rest) < std::tie(b.number, b.rest);
    }
};

}  // namespace

int GradeCounts::Total() const { return std::accumulate(counts.begin(), counts.end(), 0); }

Summary Summarize(const std::vector<ExamResult>& results) {
    struct Group {
        GroupSummary summary;
        double gradeSum = 0;
        double shareSum = 0;
    };
    std::map<std::pair<ClassKey, int>, Group> groups;
    std::map<std::tuple<ClassKey, std::u32string, int>, Retake> takes;
    std::map<ClassKey, ClassGrades> classes;

    for (const ExamResult& result : results) {
        const ClassKey key(result.className);
        Group& group = groups[{key, result.section}];
        if (group.summary.tests == 0) {
            group.summary.className = result.className;
            group.summary.section = result.section;
        }
        ++group.summary.tests;
        ++group.summary.grades[result.grade];
        group.gradeSum += result.grade;
        group.shareSum += static_cast<double>(result.correct) / result.total;

        Retake& take = takes[{key, Folded(result.surname), result.section}];
        if (take.grades.empty()) {
            take.surname = result.surname;
            take.className = result.className;
            take.section = result.section;
        }
        take.grades.push_back(result.grade);

        ClassGrades& grades = classes[key];
        if (grades.grades.Total() == 0) grades.className = result.className;
        ++grades.grades[result.grade];
    }

    Summary summary;
    for (auto& [key, group] : groups) {
        group.summary.meanGrade = group.gradeSum / group.summary.tests;
        group.summary.meanShare = group.shareSum / group.summary.tests;
        summary.groups.push_back(group.summary);
    }
    for (auto& [key, take] : takes)
        if (take.grades.size() > 1) summary.retakes.push_back(take);
    for (auto& [key, grades] : classes) summary.classes.push_back(grades);
    return summary;
}

std::string DecimalComma(double value) {
    const long hundredths = std::lround(value * 100);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%ld,%02ld", hundredths / 100, hundredths % 100);
    return text.data();
}

std::string PercentOf(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

}  // namespace examjournal
