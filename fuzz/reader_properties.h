// What the fuzz targets of exam-journal's two readers, the journal's and the
// answers record's, ask alike of whatever they read: its texts plain, and
// every line either read as a test or refused, never both.
#pragma once

#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tools/exam-journal/journal_lines.h"
#include "base/cp866.h"

namespace fuzz {

// Well-formed UTF-8 without a single control character, so that nothing a
// file holds can act on the teacher's terminal.
inline bool PlainUtf8(std::string_view text) {
    while (!text.empty()) {
        const tui::Utf8Step step = tui::DecodeUtf8(text);
        if (step.length == 0 || step.invalid || step.codePoint < 0x20 || step.codePoint == 0x7F) return false;
        text.remove_prefix(step.length);
    }
    return true;
}

// `read` is what a reader gave back (its refused lines, their count) and
// `tests` the tests it read, each with its `line`: no line both read and
// refused, each refused line with its reason, at most so many named and
// every one counted.
template <typename Contents, typename Tests>
void CheckRefusedLines(const Contents& read, const Tests& tests) {
    for (const examjournal::BadLine& bad : read.badLines) {
        for (const auto& test : tests) Check(test.line != bad.line, "a line both read and refused");
        Check(!bad.reason.empty(), "a refused line says why");
    }
    Check(read.badLines.size() <= examjournal::NamedBadLines, "at most so many refused lines named");
    Check(read.badLineCount >= read.badLines.size(), "every refused line counted");
}

}  // namespace fuzz
