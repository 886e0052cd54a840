#include "tools/exam-journal/csv_report.h"

#include <cmath>
#include <sstream>

#include "tools/exam-journal/questions_report.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/time_up.h"

namespace examjournal {

namespace {

// Lets a spreadsheet recognise the file as UTF-8; without it the Cyrillic titles may be read in a
// local code page. It counts only as the very first bytes, so it goes out once, before the header.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char Separator = ';';
constexpr std::string_view RowEnd = "\r\n";

// Fields from `figuresFrom` to before `figuresTo` are numbers of the
// report's own making, written as they are: "-0,31" stays a number for the
// spreadsheet.
void WriteRow(const std::vector<std::string>& fields, std::ostream& out, std::size_t figuresFrom = std::string::npos,
              std::size_t figuresTo = 0) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += Separator;
        // The range is half-open, and the default bounds make it empty, so a call without them
        // escapes every field.
        row += i >= figuresFrom && i < figuresTo ? fields[i] : CsvField(fields[i]);
    }
    row += RowEnd;
    out << row;
}

}  // namespace

void WriteCsvStart(std::ostream& out) { out << ByteOrderMark; }
void WriteCsvRow(const std::vector<std::string>& fields, std::ostream& out) { WriteRow(fields, out); }

// The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1;B becomes
// "'=A1;B". Empty text stays empty, without quotes.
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
        // A quote inside a quoted field is written twice, or it would end the field early.
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

void WriteResultsCsv(const std::vector<ExamResult>& results, bool withFile, std::ostream& out) {
    out << ByteOrderMark;
    // Known only from an answers record, as in the table on the terminal.
    const bool timeKnown = AnyTimeKnown(results);
    std::vector<std::string> header;
    if (withFile) header.emplace_back(FileTitle);
    header.emplace_back(LineTitle);
    if (timeKnown) header.emplace_back(EndedTitle);
    header.insert(header.end(), {std::string(SurnameTitle), std::string(ClassTitle), std::string(SectionTitle),
                                 std::string(SectionNameTitle), std::string(RightTitle), "Вопросов", "Верно в %",
                                 std::string(GradeTitle)});
    if (timeKnown) header.emplace_back(TimeUpTitle);
    WriteRow(header, out);
    const SectionTitles sections;
    std::vector<std::string> fields;
    for (const ExamResult& result : results) {
        fields.clear();
        if (withFile) fields.emplace_back(result.file);
        fields.push_back(std::to_string(result.line));
        if (timeKnown) fields.push_back(EndedText(result));
        fields.insert(fields.end(), {std::string(result.surname),
                                     std::string(result.className), std::to_string(result.section),
                                     sections.Topic(result.section), std::to_string(result.correct),
                                     std::to_string(result.total), std::to_string(result.Percent()),
                                     std::to_string(result.grade)});
        if (timeKnown) fields.emplace_back(result.time == ExamResult::Time::RanOut ? TimeRanOut : "");
        WriteRow(fields, out);
    }
}

std::string ResultsCsv(const std::vector<ExamResult>& results, bool withFile) {
    std::ostringstream out;
    WriteResultsCsv(results, withFile, out);
    return std::move(out).str();
}

void WriteQuestionsCsv(const std::vector<SectionAnalysis>& analyses, std::ostream& out) {
    out << ByteOrderMark;
    std::vector<std::string> header = {std::string(SectionTitle), std::string(SectionNameTitle), "Контрольная сумма", "Вопрос", "Задан",
                                       "Ответили", "Верно", "Доля верных (%)", "Различение"};
    for (int option = 1; option <= OptionCount; ++option) header.push_back("Вариант " + std::to_string(option));
    header.insert(header.end(), {"Верный вариант", "Не дошли", "Отметки", "Текст"});
    WriteRow(header, out);
    const SectionTitles sections;
    for (const SectionAnalysis& analysis : analyses) {
        for (const QuestionFigures& q : analysis.questions) {
            std::vector<std::string> fields = {std::to_string(analysis.section), sections.Topic(analysis.section),
                                               ChecksumText(analysis.checksum), std::to_string(q.block),
                                               std::to_string(q.asked), std::to_string(q.answered),
                                               std::to_string(q.right),
                                               HasFigures(q) ? std::to_string(std::lround(q.facility * 100)) : "",
                                               q.noKeyInFile ? "" : DecimalComma(q.discrimination)};
            for (const int chosen : q.chosen) fields.push_back(std::to_string(chosen));
            fields.insert(fields.end(), {q.key >= 1 ? std::to_string(q.key) : "", std::to_string(q.notReached),
                                         FlagsText(q), q.firstLine});
            constexpr std::size_t Discrimination = 8;
            WriteRow(fields, out, Discrimination, Discrimination + 1);
        }
    }
}

}  // namespace examjournal
