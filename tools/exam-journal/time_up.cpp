/*
 * Joins a journal's results with the tests of its answers record and copies over what only the
 * record knows. PairWithRecord finds the pairs and changes nothing; MarkTimeUp writes the outcome
 * into the results. A result without a pair keeps its time as it was, which is what AnyTimeKnown
 * later looks at.
 */
#include "tools/exam-journal/time_up.h"

#include <map>
#include <string_view>
#include <tuple>

#include "tools/exam-journal/selection.h"

namespace examjournal {

namespace {

using Key = std::tuple<std::u32string, std::u32string, int, int>;

}  // namespace

std::vector<std::optional<std::size_t>> PairWithRecord(std::span<const ExamResult> results,
                                                       std::span<const AnsweredExam> exams) {
    std::map<Key, std::vector<std::size_t>> lines;  // per test in record order
    for (std::size_t i = 0; i < exams.size(); ++i) {
        const AnsweredExam& exam = exams[i];
        lines[{Folded(exam.surname), Folded(exam.className), exam.section, exam.Correct()}].push_back(i);
    }
    std::vector<std::optional<std::size_t>> pairs(results.size());
    for (std::size_t r = results.size(); r-- > 0;) {
        const ExamResult& result = results[r];
        const auto found = lines.find({Folded(result.surname), Folded(result.className), result.section,
                                       result.correct});
        if (found == lines.end() || found->second.empty()) continue;
        pairs[r] = found->second.back();
        // Taken off the list, so that no other result can get the same line.
        found->second.pop_back();
    }
    return pairs;
}

void MarkTimeUp(std::vector<ExamResult>::iterator first, std::vector<ExamResult>::iterator last,
                std::span<const AnsweredExam> exams) {
    // A view of the caller's own elements, so the marks below land in their vector.
    const std::span<ExamResult> results(first, last);
    const std::vector<std::optional<std::size_t>> pairs = PairWithRecord(results, exams);
    for (std::size_t r = 0; r < results.size(); ++r) {
        if (!pairs[r]) continue;
        const AnsweredExam& exam = exams[*pairs[r]];
        results[r].time = exam.timeUp ? ExamResult::Time::RanOut : ExamResult::Time::InTime;
        results[r].date = exam.date;
        results[r].second = exam.time;
    }
}

bool AnyTimeKnown(const std::vector<ExamResult>& results) {
    for (const ExamResult& result : results)
        if (result.time != ExamResult::Time::NotKnown) return true;
    return false;
}

}  // namespace examjournal
