// A table of text in columns, aligned by characters (not bytes), so that
// Cyrillic lines up on a UTF-8 terminal. It is written in two passes over
// the rows, so that no row needs keeping: the first makes the columns wide
// enough, the second writes.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace examjournal {

enum class Align { Left, Right };

struct Column {
    std::string title;
    Align align = Align::Left;
};

class TextTable {
public:
    explicit TextTable(std::vector<Column> columns);

    // The first pass: widens the columns to the row's cells (one per column).
    void Fit(const std::vector<std::string>& cells);

    // The second: the title row and a rule under it, then each row in turn;
    // columns two spaces apart, no spaces at the ends of lines.
    void WriteTitles(std::ostream& out) const;
    void WriteRow(const std::vector<std::string>& cells, std::ostream& out) const;

private:
    std::vector<Column> columns_;
    std::vector<std::size_t> widths_;
};

}  // namespace examjournal
