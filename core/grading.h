// The grade a test earns for its right answers: the school scale 2 to 5 by
// the share of the questions asked. The program grades each test by it and
// exam-journal regrades by it, so a regraded test gets the grade the
// program would have given.
#pragma once

#include <cstdint>

namespace exam {

inline constexpr std::int16_t LowestGrade = 2;
inline constexpr std::int16_t HighestGrade = 5;

// count × percent / 100, rounded half away from zero, in whole numbers.
constexpr std::int16_t RoundedShare(std::int16_t count, int percent) {
    const int twice = 2 * count * percent;
    const int rounded = twice >= 0 ? (twice + 100) / 200 : -((-twice + 100) / 200);
    return static_cast<std::int16_t>(rounded);
}

// Three separate thresholds, each against the full number of questions:
// half of them right for a 3, three quarters for a 4, 85% for a 5.
constexpr std::int16_t GradeFor(std::int16_t correct, std::int16_t count) {
    std::int16_t grade = LowestGrade;
    if (correct >= RoundedShare(count, 50)) grade = 3;
    if (correct >= RoundedShare(count, 75)) grade = 4;
    if (correct >= RoundedShare(count, 85)) grade = HighestGrade;
    return grade;
}

static_assert(RoundedShare(10, 50) == 5 && RoundedShare(10, 75) == 8 && RoundedShare(10, 85) == 9);
static_assert(RoundedShare(20, 50) == 10 && RoundedShare(20, 75) == 15 && RoundedShare(20, 85) == 17);
static_assert(GradeFor(4, 10) == 2 && GradeFor(5, 10) == 3 && GradeFor(8, 10) == 4 && GradeFor(9, 10) == 5);
static_assert(GradeFor(16, 20) == 4 && GradeFor(17, 20) == 5 && GradeFor(9, 20) == 2);

}  // namespace exam
