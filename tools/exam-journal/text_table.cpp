#include "tools/exam-journal/text_table.h"

#include <algorithm>
#include <cstddef>

#include "tools/common/utf8.h"

namespace examjournal {

namespace {

constexpr std::string_view ColumnGap = "  ";
constexpr std::string_view Rule = "─";

void RenderRow(const std::vector<Column>& columns, const std::vector<std::size_t>& widths,
               const std::vector<std::string>& cells, std::string& out) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& cell = i < cells.size() ? cells[i] : std::string();
        const std::size_t padding = widths[i] - std::min(widths[i], tools::CharacterCount(cell));
        if (i > 0) line += ColumnGap;
        if (columns[i].align == Align::Right) line.append(padding, ' ');
        line += cell;
        if (columns[i].align == Align::Left) line.append(padding, ' ');
    }
    while (line.ends_with(' ')) line.pop_back();
    out += line;
    out += '\n';
}

}  // namespace

std::string TextTable::Render() const {
    std::vector<std::size_t> widths;
    for (const Column& column : columns_) widths.push_back(tools::CharacterCount(column.title));
    for (const auto& row : rows_)
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], tools::CharacterCount(row[i]));

    std::vector<std::string> titles;
    std::vector<std::string> rules;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        titles.push_back(columns_[i].title);
        std::string rule;
        for (std::size_t n = 0; n < widths[i]; ++n) rule += Rule;
        rules.push_back(std::move(rule));
    }
    std::string out;
    RenderRow(columns_, widths, titles, out);
    RenderRow(columns_, widths, rules, out);
    for (const auto& row : rows_) RenderRow(columns_, widths, row, out);
    return out;
}

}  // namespace examjournal
