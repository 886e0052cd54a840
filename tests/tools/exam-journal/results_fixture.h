// Test results made by hand, for the selection, summary and report tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits.h"
#include "tools/exam-journal/journal_lines.h"

namespace journal_testing {

// The texts of the results made here, kept for the whole test program.
inline examjournal::TextStore& Texts() {
    static examjournal::TextStore texts;
    return texts;
}

inline examjournal::ExamResult Result(int line, std::string_view surname, std::string_view className, int section,
                                      int correct, int grade, std::string_view file = "ball.txt") {
    examjournal::ExamResult result;
    result.file = Texts().Keep(file);
    result.line = line;
    result.surname = Texts().Keep(surname);
    result.className = Texts().Keep(className);
    result.section = static_cast<std::uint8_t>(section);
    result.correct = static_cast<std::uint8_t>(correct);
    result.total = static_cast<std::uint8_t>(exam::SectionQuestionCount[static_cast<std::size_t>(section)]);
    result.grade = static_cast<std::uint8_t>(grade);
    return result;
}

// A lesson of two classes: 9А took sections 1 and 2, 10Б section 2; Иванов
// took section 1 three times.
inline std::vector<examjournal::ExamResult> Lesson() {
    return {
        Result(1, "Иванов", "9А", 1, 8, 2),     Result(2, "Петрова", "9А", 1, 17, 5),
        Result(3, "Сидоров", "10Б", 2, 7, 3),   Result(4, "Иванов", "9А", 1, 14, 3),
        Result(5, "Ёлкина", "9А", 2, 9, 5),     Result(6, "Кузнецов", "10Б", 2, 8, 4),
        Result(7, "ИВАНОВ", "9а", 1, 18, 5),    Result(8, "Иванова", "10Б", 2, 10, 5),
    };
}

}  // namespace journal_testing
