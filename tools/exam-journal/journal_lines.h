// Reading the results journal: each line is taken apart by its literal parts
// (not by columns), so long surnames and classes, and surnames with spaces,
// come out right. The journal itself is never changed by reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace examjournal {

// One completed test, as one journal line records it. Texts in UTF-8.
struct ExamResult {
    std::string file;       // the journal it was read from
    int line = 0;           // its line number there, from 1
    std::string surname;    // without the padding spaces
    std::string className;  // without the padding spaces
    int section = 0;        // 1 to 7
    int correct = 0;        // right answers, 0 to total
    int total = 0;          // questions the section asks (20 or 10)
    int grade = 0;          // 2 to 5

    // Right answers as a whole percentage of the total, rounded.
    int Percent() const;
};

// A line that is not a journal line, and why (Russian, UTF-8).
struct BadLine {
    int line = 0;
    std::string reason;
};

struct JournalContents {
    std::vector<ExamResult> results;
    std::vector<BadLine> badLines;
};

// Lines end in CR LF or LF; the last one may have no end. End-of-file marks
// (0x1A) at the start or end of a line are no part of it, a mark in an
// unended last line ends it there, and empty lines are passed over.
JournalContents ReadJournal(std::string_view bytes, const std::string& file);

// The lines of a journal as stored: each without its line end and marks,
// with its number; empty ones left out.
struct StoredLine {
    int number = 0;
    std::string_view bytes;
};
std::vector<StoredLine> StoredLines(std::string_view bytes);

}  // namespace examjournal
