// Reading the results journal: each line is taken apart by its literal parts
// (not by columns), so long surnames and classes, and surnames with spaces,
// come out right. The journal itself is never changed by reading.
//
// A journal is read once into compact records: each test is a few numbers
// and views of its surname, class and file, whose UTF-8 texts are kept side
// by side in the journal's own store. A 64 MiB journal takes about as much
// again, and the report's forms are written from the records as they go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace examjournal {

// Texts kept for as long as the records that view them: appended into
// blocks that never move, so a view stays good while the store lives, the
// store itself moved or not.
class TextStore {
public:
    std::string_view Keep(std::string_view text);

private:
    static constexpr std::size_t BlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = BlockSize;  // of the last block
};

// Who took a test, and in which section: what a journal's line and a line
// of the answers record both begin with, and what a selection looks at.
// Texts in UTF-8 without the padding spaces, viewed in the store of the file
// they were read from.
struct ExamHead {
    std::string_view surname;
    std::string_view className;
    std::uint8_t section = 0;  // 1 to 7
};

// One completed test, as one journal line records it.
struct ExamResult : ExamHead {
    std::string_view file;       // the journal it was read from
    int line = 0;                // its line number there, from 1
    std::uint8_t correct = 0;    // right answers, 0 to total
    std::uint8_t total = 0;      // questions the section asks (20 or 10)
    std::uint8_t grade = 0;      // 2 to 5
    // From the answers record beside the journal, when it has the test:
    // whether its time ran out, and when it ended (the journal's line has
    // no date).
    enum class Time : std::uint8_t { NotKnown, InTime, RanOut } time = Time::NotKnown;
    std::uint32_t date = 0;    // as YYYYMMDD; 0: not known
    std::uint32_t second = 0;  // of that day

    // Right answers as a whole percentage of the total, rounded.
    int Percent() const;
};

// A line that is not a journal line, and why (Russian, UTF-8).
struct BadLine {
    int line = 0;
    std::string reason;
};

// Of the lines that are not journal lines this many are named with their
// reasons; the rest are counted only (a file that is no journal at all
// could have millions).
inline constexpr std::size_t NamedBadLines = 100;

struct JournalContents {
    TextStore texts;  // what the results view
    std::vector<ExamResult> results;
    std::vector<BadLine> badLines;  // the first NamedBadLines of them
    std::size_t badLineCount = 0;   // all of them
};

// Lines end in CR LF or LF; the last one may have no end. End-of-file marks
// (0x1A) at the start or end of a line are no part of it, a mark in an
// unended last line ends it there, and empty lines are passed over.
JournalContents ReadJournal(std::string_view bytes, std::string_view file);

// The lines of a journal as stored: each without its line end and marks,
// with its number; empty ones left out. `each` is called with every line in
// turn.
struct StoredLine {
    int number = 0;
    std::string_view bytes;
};
void ForEachStoredLine(std::string_view bytes, const std::function<void(const StoredLine&)>& each);

// Whether a stored line is a journal line.
bool IsJournalLine(std::string_view line);

// Surname and class, in code page 866 without the padding, viewed in the
// head of a line up to "  тема: "; nothing when the two fields cannot be
// told apart. The answers record's lines have the journal's head too.
struct HeadNames {
    std::string_view surname;
    std::string_view className;
};
std::optional<HeadNames> NamesFromHead(std::string_view head);
inline constexpr std::string_view NoNames =
    "не разобрать фамилию и класс: перед «тема:» нет двух полей через три пробела";

// A number of at most four decimal digits, within [low, high]: the program
// writes none longer.
std::optional<int> NumberIn(std::string_view digits, int low, int high);

}  // namespace examjournal
