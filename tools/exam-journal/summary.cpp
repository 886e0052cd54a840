#include "tools/exam-journal/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "tools/exam-journal/selection.h"

namespace examjournal {

namespace {

// Numbers for the distinct classes or surnames of the results, in their
// order (school order for classes, folded text for surnames); each spelling
// is folded once, however many results share it.
template <typename Key>
class Ranks {
public:
    std::uint32_t Of(std::string_view spelling) {
        const auto [at, added] = spellings_.try_emplace(spelling, 0);
        // A new key gets the count of keys so far as its number; a new spelling of a known key
        // gets the number that key already has.
        if (added) at->second = keys_.try_emplace(Key(spelling), static_cast<std::uint32_t>(keys_.size())).first->second;
        return at->second;
    }
    // Turns the numbers handed out into ranks; Of answers them from then on.
    void Order() {
        // With "10Б" seen before "5А" the numbers are 0 and 1; the map is walked in key order, so
        // 5А gets rank 0 and 10Б rank 1. Call this once, after every spelling has gone through Of:
        // keys_ keeps the old numbers, so a spelling added later would get no true rank.
        std::vector<std::uint32_t> rank(keys_.size());
        std::uint32_t next = 0;
        for (const auto& [key, number] : keys_) rank[number] = next++;
        for (auto& [spelling, number] : spellings_) number = rank[number];
    }

private:
    // Holds views, not copies: the texts given to Of must outlive this object.
    std::unordered_map<std::string_view, std::uint32_t> spellings_;
    std::map<Key, std::uint32_t> keys_;
};

struct FoldedKey {
    std::u32string folded;
    explicit FoldedKey(std::string_view text) : folded(Folded(text)) {}
    friend bool operator<(const FoldedKey& a, const FoldedKey& b) { return a.folded < b.folded; }
};

// One test's place among the retakes: sorted by these, the takes of one
// student in one section stand together, in the order taken.
struct Take {
    std::uint32_t classRank;
    std::uint32_t surnameRank;
    std::uint32_t section;
    // Position in the results. Compared last, it keeps the takes of one student in their original
    // order, which std::sort alone does not promise.
    std::uint32_t index;
    friend bool operator<(const Take& a, const Take& b) {
        return std::tie(a.classRank, a.surnameRank, a.section, a.index) <
               std::tie(b.classRank, b.surnameRank, b.section, b.index);
    }
    bool SameStudentAndSection(const Take& other) const {
        return classRank == other.classRank && surnameRank == other.surnameRank && section == other.section;
    }
};

// The spelling each class is shown by, where students typed it in more than
// one case («9б», «9Б»): the one typed most often, and of those typed as
// often the one in capitals (capitals come before small letters in UTF-8,
// Latin and Cyrillic alike, so it is the least in byte order).
class ClassSpellings {
public:
    void Add(std::uint32_t classRank, std::string_view spelling) { ++counts_[classRank][spelling]; }
    std::string Of(std::uint32_t classRank) const {
        const auto& spellings = counts_.at(classRank);
        std::string_view best;
        int most = 0;
        for (const auto& [spelling, count] : spellings)  // in byte order
            if (count > most) {
                best = spelling;
                most = count;
            }
        return std::string(best);
    }

private:
    std::map<std::uint32_t, std::map<std::string_view, int>> counts_;
};

struct Group {
    GroupSummary summary;
    double gradeSum = 0;
    double shareSum = 0;
};

std::vector<Retake> RetakesOf(const std::vector<ExamResult>& results, std::vector<Take>& takes,
                              const ClassSpellings& classNames) {
    std::sort(takes.begin(), takes.end());
    std::vector<Retake> retakes;
    for (std::size_t first = 0; first < takes.size();) {
        std::size_t end = first + 1;
        while (end < takes.size() && takes[end].SameStudentAndSection(takes[first])) ++end;
        if (end - first > 1) {
            const ExamResult& taken = results[takes[first].index];
            Retake retake{std::string(taken.surname), classNames.Of(takes[first].classRank), taken.section, {}};
            for (std::size_t i = first; i < end; ++i) retake.grades.push_back(results[takes[i].index].grade);
            retakes.push_back(std::move(retake));
        }
        first = end;
    }
    return retakes;
}

}  // namespace

int GradeCounts::Total() const { return std::accumulate(counts.begin(), counts.end(), 0); }

Summary Summarize(const std::vector<ExamResult>& results) {
    Ranks<ClassKey> classRanks;
    Ranks<FoldedKey> surnameRanks;
    for (const ExamResult& result : results) {
        classRanks.Of(result.className);
        surnameRanks.Of(result.surname);
    }
    classRanks.Order();
    surnameRanks.Order();
    ClassSpellings classNames;
    for (const ExamResult& result : results) classNames.Add(classRanks.Of(result.className), result.className);

    std::map<std::pair<std::uint32_t, int>, Group> groups;
    std::map<std::uint32_t, ClassGrades> classes;
    std::vector<Take> takes;
    takes.reserve(results.size());
    for (std::size_t index = 0; index < results.size(); ++index) {
        const ExamResult& result = results[index];
        const std::uint32_t classRank = classRanks.Of(result.className);
        Group& group = groups[{classRank, result.section}];
        if (group.summary.tests == 0) {
            group.summary.className = classNames.Of(classRank);
            group.summary.section = result.section;
        }
        ++group.summary.tests;
        ++group.summary.grades[result.grade];
        if (result.time != ExamResult::Time::NotKnown) group.summary.timeKnown = true;
        if (result.time == ExamResult::Time::RanOut) ++group.summary.timeUp;
        group.gradeSum += result.grade;
        group.shareSum += static_cast<double>(result.correct) / result.total;

        takes.push_back({classRank, surnameRanks.Of(result.surname), result.section, static_cast<std::uint32_t>(index)});

        ClassGrades& grades = classes[classRank];
        if (grades.grades.Total() == 0) grades.className = classNames.Of(classRank);
        ++grades.grades[result.grade];
    }

    Summary summary;
    for (auto& [key, group] : groups) {
        group.summary.meanGrade = group.gradeSum / group.summary.tests;
        group.summary.meanShare = group.shareSum / group.summary.tests;
        summary.groups.push_back(group.summary);
    }
    summary.retakes = RetakesOf(results, takes, classNames);
    for (auto& [key, grades] : classes) summary.classes.push_back(grades);
    return summary;
}

std::string DecimalComma(double value) {
    // Rounded before it is split, so that a carry reaches the whole part: 2.999 gives 300 and
    // "3,00". The sign is written apart because -40 / 100 is 0 and would lose it; -0.4 gives
    // "-0,40", while -0.004 rounds to 0 and gets no minus.
    const long hundredths = std::lround(value * 100);
    const long size = hundredths < 0 ? -hundredths : hundredths;
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%s%ld,%02ld", hundredths < 0 ? "-" : "", size / 100, size % 100);
    return text.data();
}

// Halves round away from zero: 0.125 gives "13%".
std::string PercentOf(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

bool TimeKnown(const Summary& summary) {
    return std::any_of(summary.groups.begin(), summary.groups.end(),
                       [](const GroupSummary& group) { return group.timeKnown; });
}

}  // namespace examjournal
