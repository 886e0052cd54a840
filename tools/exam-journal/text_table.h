// A table of text in columns, aligned by characters (not bytes), so that
// Cyrillic lines up on a UTF-8 terminal.
#pragma once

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
    explicit TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

    // One cell per column.
    void Add(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

    // The title row, a rule under it and the rows; columns two spaces apart,
    // no spaces at the ends of lines.
    std::string Render() const;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace examjournal
