#include "tools/exam-journal/csv_report.h"

#include <sstream>

#include "tools/exam-journal/report_words.h"

namespace examjournal {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char Separator = ';';
constexpr std::string_view RowEnd = "\r\n";

void WriteRow(const std::vector<std::string>& fields, std::ostream& out) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += Separator;
        row += CsvField(fields[i]);
    }
    row += RowEnd;
    out << row;
}

}  // namespace

std::string CsvField(std::string_view text) {
    std::string field(text);
    // A surname typed as "=1+1" or "@SUM(...)" would be a formula in a
    // spreadsheet: the apostrophe in front makes it text.
    if (!field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos)
        field.insert(field.begin(), '\'');
    // LibreOffice's import splits on ',' as well as ';' by default.
    if (field.find_first_of(";,\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char ch : field) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

void WriteResultsCsv(const std::vector<ExamResult>& results, bool withFile, std::ostream& out) {
    out << ByteOrderMark;
    std::vector<std::string> header;
    if (withFile) header.emplace_back(FileTitle);
    header.insert(header.end(), {std::string(LineTitle), std::string(SurnameTitle), std::string(ClassTitle),
                                 std::string(SectionTitle), "Тема", std::string(RightTitle), "Вопросов",
                                 "Верно в %", std::string(GradeTitle)});
    WriteRow(header, out);
    const SectionWords sections;
    std::vector<std::string> fields;
    for (const ExamResult& result : results) {
        fields.clear();
        if (withFile) fields.emplace_back(result.file);
        fields.insert(fields.end(), {std::to_string(result.line), std::string(result.surname),
                                     std::string(result.className), std::to_string(result.section),
                                     sections.Topic(result.section), std::to_string(result.correct),
                                     std::to_string(result.total), std::to_string(result.Percent()),
                                     std::to_string(result.grade)});
        WriteRow(fields, out);
    }
}

std::string ResultsCsv(const std::vector<ExamResult>& results, bool withFile) {
    std::ostringstream out;
    WriteResultsCsv(results, withFile, out);
    return std::move(out).str();
}

}  // namespace examjournal
