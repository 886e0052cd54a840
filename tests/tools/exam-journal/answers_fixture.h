// Lines of the answers record made by hand for the tests of its reader and
// the item analysis, and a question file to go with them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "base/cp866.h"

namespace answers_testing {

inline std::string Cp(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const tui::Utf8Step step = tui::DecodeUtf8(utf8);
        out += static_cast<char>(tui::ToCp866(step.codePoint).value_or('?'));
        utf8.remove_prefix(step.length == 0 ? utf8.size() : step.length);
    }
    return out;
}

inline std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

inline std::uint32_t Crc(std::string_view bytes) {
    exam::Crc32 crc;
    crc.Add(bytes);
    return crc.Value();
}

// Surname and class right-aligned in 20 and 5, three spaces between, as the
// journal's lines and the record's have them.
inline std::string Names(const std::string& surname, const std::string& className) {
    const std::string name = Cp(surname);
    const std::string cls = Cp(className);
    return std::string(name.size() < 20 ? 20 - name.size() : 0, ' ') + name + "   " +
           std::string(cls.size() < 5 ? 5 - cls.size() : 0, ' ') + cls;
}

// A record line; `items` as " 1:1+ 2:4- ...", texts in UTF-8.
inline std::string RecordLine(const std::string& surname, const std::string& className, int section,
                              const std::string& items, bool timeUp, const std::string& used, std::uint32_t checksum,
                              const std::string& stamp = "25.12.2026 10:15:00") {
    return stamp + "  " + Names(surname, className) + Cp("  тема: ") + std::to_string(section) + Cp("  ответы:") + items +
           Cp("  время вышло: ") + Cp(timeUp ? "да" : "нет") + Cp("  затрачено: ") + used +
           Cp("  контрольная сумма: ") + Hex(checksum) + "\r\n";
}

// The journal's line of a test, its head as the record line's; texts in UTF-8.
inline std::string JournalLine(const std::string& surname, const std::string& className, int section, int correct,
                               int grade) {
    const std::string right = std::to_string(correct);
    return Names(surname, className) + Cp("  тема: ") + std::to_string(section) +
           Cp("  правильно ") + std::string(right.size() < 3 ? 3 - right.size() : 0, ' ') + right + Cp(" ,,балл: ") +
           std::to_string(grade) + "\r\n";
}

// Ten questions "Вопрос k" with the given keys, as vopros2.txt.
inline std::string QuestionFile(const std::vector<int>& keys) {
    std::string file;
    for (std::size_t k = 0; k < keys.size(); ++k)
        file += Cp("Вопрос ") + std::to_string(k + 1) + "\r\n#" + std::to_string(keys[k]) + "\r\n";
    return file;
}

// The analysis fixture, section 2: ten tests T1 (strongest) to T10 of ten
// questions whose file keys are 1 2 3 4 5 1 2 3 4 5. Question 1 everyone
// gets right; question 2's key is planted wrong (the five strongest choose
// 4, three of the weaker ones the key 2); question 8 is hard; nobody
// reached question 10, as the time ran out in every test. Questions 3 to 9
// follow the rows of Pattern, a wrong answer being the option after the key.
inline const std::vector<int> FixtureKeys = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
inline const std::vector<std::string> Pattern = {"1111111", "1111110", "1111101", "1111000", "1110100",
                                                 "1101000", "1010000", "1000001", "0100000", "0000000"};
inline const std::vector<int> SecondAnswer = {4, 4, 4, 4, 4, 2, 2, 1, 2, 3};

inline std::string FixtureRecord() {
    const std::uint32_t checksum = Crc(QuestionFile(FixtureKeys));
    std::string record;
    for (std::size_t t = 0; t < Pattern.size(); ++t) {
        std::string items = " 1:1+";
        items += " 2:" + std::to_string(SecondAnswer[t]) + (SecondAnswer[t] == 2 ? "+" : "-");
        for (int q = 3; q <= 9; ++q) {
            const int key = FixtureKeys[static_cast<std::size_t>(q - 1)];
            const bool right = Pattern[t][static_cast<std::size_t>(q - 3)] == '1';
            items += " " + std::to_string(q) + ":" + std::to_string(right ? key : key % 5 + 1) + (right ? "+" : "-");
        }
        items += " 10:-";
        record += RecordLine("Ученик" + std::to_string(t + 1), "9А", 2, items, true, "15:00", checksum);
    }
    return record;
}

// The fixture's ten tests as the journal has them: the scores and grades
// the program gave with question 2's key planted wrong (2 where the five
// strongest chose 4). By hand: question 1 right for all, question 2 right
// for T6, T7 and T9 (who chose 2), the ones of each row of Pattern for
// questions 3 to 9, question 10 reached by none.
inline const std::vector<int> JournalScores = {8, 7, 7, 5, 5, 5, 4, 3, 3, 1};
inline const std::vector<int> JournalGrades = {4, 3, 3, 3, 3, 3, 2, 2, 2, 2};

// The journal lines of the first `tests` of them.
inline std::string FixtureJournal(std::size_t tests = JournalScores.size()) {
    std::string journal;
    for (std::size_t t = 0; t < tests; ++t)
        journal += JournalLine("Ученик" + std::to_string(t + 1), "9А", 2, JournalScores[t], JournalGrades[t]);
    return journal;
}

// The answers line of a test of section 2 with every answer 1, the first
// `right` of the ten right: the line a pending result of that test holds.
inline std::string SectionTwoAnswers(const std::string& surname, const std::string& className, int right) {
    std::string items;
    for (int q = 1; q <= 10; ++q) items += " " + std::to_string(q) + ":1" + (q <= right ? "+" : "-");
    return RecordLine(surname, className, 2, items, false, "05:00", 0x12345678);
}

// The fixture's file with the planted key put right: question 2's answer is 4.
inline const std::vector<int> RightKeys = {1, 4, 3, 4, 5, 1, 2, 3, 4, 5};

}  // namespace answers_testing
