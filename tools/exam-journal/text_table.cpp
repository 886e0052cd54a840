/*
 * Lays out rows of UTF-8 cells in columns whose widths count characters. The constructor starts
 * each width at its title's, Fit only widens, and both writers pad to the widths reached so far,
 * so every row has to pass through Fit before WriteTitles is called.
 */
#include "tools/exam-journal/text_table.h"

#include <algorithm>

#include "tools/common/utf8.h"

namespace examjournal {

namespace {

constexpr std::string_view ColumnGap = "  ";
constexpr std::string_view Rule = "─";

}  // namespace

TextTable::TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {
    for (const Column& column : columns_) widths_.push_back(tools::CharacterCount(column.title));
}

void TextTable::Fit(const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < widths_.size(); ++i)
        widths_[i] = std::max(widths_[i], tools::CharacterCount(cells[i]));
}

void TextTable::WriteTitles(std::ostream& out) const {
    std::vector<std::string> titles;
    std::vector<std::string> rules;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        titles.push_back(columns_[i].title);
        std::string rule;
        for (std::size_t n = 0; n < widths_[i]; ++n) rule += Rule;
        rules.push_back(std::move(rule));
    }
    WriteRow(titles, out);
    WriteRow(rules, out);
}

void TextTable::WriteRow(const std::vector<std::string>& cells, std::ostream& out) const {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string& cell = i < cells.size() ? cells[i] : std::string();
        // The min keeps the unsigned subtraction from wrapping for a cell wider than its column,
        // as in a row Fit never saw: width 5 and 7 characters give 5 - 5 = 0, no padding.
        const std::size_t padding = widths_[i] - std::min(widths_[i], tools::CharacterCount(cell));
        if (i > 0) line += ColumnGap;
        if (columns_[i].align == Align::Right) line.append(padding, ' ');
        line += cell;
        if (columns_[i].align == Align::Left) line.append(padding, ' ');
    }
    while (line.ends_with(' ')) line.pop_back();
    line += '\n';
    out << line;
}

}  // namespace examjournal
