/*
 * Matches journal results to the answers record through a map from student, class, section and
 * score to the time-up flags in record order. Both sides are used up from the end, so surplus
 * older results find an empty list and keep the time they had.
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

void MarkTimeUp(std::vector<ExamResult>::iterator first, std::vector<ExamResult>::iterator last,
                std::span<const AnsweredExam> exams) {
    std::map<Key, std::vector<bool>> ranOut;  // per test in record order
    for (const AnsweredExam& exam : exams)
        ranOut[{Folded(exam.surname), Folded(exam.className), exam.section, exam.Correct()}].push_back(exam.timeUp);
    // Three results with one key and recorded flags false, true: the last result becomes RanOut,
    // the middle one InTime, the first is left alone.
    for (auto result = last; result != first;) {
        --result;
        const auto found = ranOut.find({Folded(result->surname), Folded(result->className), result->section,
                                        result->correct});
        if (found == ranOut.end() || found->second.empty()) continue;
        result->time = found->second.back() ? ExamResult::Time::RanOut : ExamResult::Time::InTime;
        found->second.pop_back();
    }
}

bool AnyTimeKnown(const std::vector<ExamResult>& results) {
    for (const ExamResult& result : results)
        if (result.time != ExamResult::Time::NotKnown) return true;
    return false;
}

}  // namespace examjournal
