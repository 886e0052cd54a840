// Which tests a report shows: by class, by section and by surname. Classes
// and surnames are compared without regard to case, Cyrillic included, and
// with Ё taken as Е, as teachers and students write them either way.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

struct Selection {
    std::vector<std::string> classes;   // any of them (whole class, e.g. "9А"); none: all
    std::vector<int> sections;          // any of them; none: all
    std::vector<std::string> surnames;  // any of them, as a part of the surname; none: all

    bool Empty() const { return classes.empty() && sections.empty() && surnames.empty(); }
};

// A UTF-8 text in a form for comparing: lower case, Ё as Е, spaces at the
// ends dropped and runs of spaces made one.
std::u32string Folded(std::string_view utf8);

// A class name's place in school order, the order every report lists
// classes in: by the number it starts with (9А before 10А), then the rest
// folded; names without a number in front come first.
struct ClassKey {
    long number = -1;  // -1: no number in front
    std::u32string rest;

    explicit ClassKey(std::string_view className);
    friend bool operator<(const ClassKey& a, const ClassKey& b) {
        return std::tie(a.number, a.rest) < std::tie(b.number, b.rest);
    }
};

// Whether the selection takes the test: a journal's result or a test of the answers record.
bool Selected(const ExamHead& test, const Selection& selection);

// The results selected, in their order.
std::vector<ExamResult> Select(std::vector<ExamResult> results, const Selection& selection);

}  // namespace examjournal
