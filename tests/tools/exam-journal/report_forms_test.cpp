// The forms of the report: the text table aligned by characters, the CSV
// file for spreadsheets, and the web page.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/exam-journal/results_fixture.h"
#include "tools/common/utf8.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_report.h"

namespace {

using journal_testing::Result;

// Checks the outputs made from exam results: a text table, a text summary, a CSV file and an HTML
// page. Each test makes results by hand or takes the shared Lesson, renders them to one string and
// looks for exact pieces of it. LinesOf cuts such a string into lines without their terminators
// and adds no empty line after the last one. ColumnOf gives positions in characters, since a
// Cyrillic letter takes two bytes in UTF-8.
std::vector<std::string> LinesOf(const std::string& text, std::string_view end = "\n") {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t stop = text.find(end, at);
        lines.push_back(text.substr(at, stop - at));
        // The rest of the text is already taken, as substr clips its length. Going on would add
        // the terminator's size to npos, which wraps round to the start of the text.
        if (stop == std::string::npos) break;
        at = stop + end.size();
    }
    return lines;
}

// The character column where `text` starts in a UTF-8 line.
std::size_t ColumnOf(const std::string& line, std::string_view text) {
    const std::size_t at = line.find(text);
    if (at == std::string::npos) return std::string::npos;
    return tools::CharacterCount(std::string_view(line).substr(0, at));
}

TEST(ReportFormsTest, TableColumnsLineUpByCharacters) {
    const std::vector<examjournal::ExamResult> results = {
        Result(1, "Ли", "9А", 1, 8, 2),
        Result(12, "Римский-Корсаков-Голенище", "10-й кл", 6, 20, 5),
        Result(103, "Smith", "11B", 7, 10, 5),
    };
    const std::string table = examjournal::ResultsTable(results, false);
    EXPECT_TRUE(table.ends_with("5\n"));
    const std::vector<std::string> lines = LinesOf(table);
    ASSERT_EQ(lines.size(), 5U);  // titles, rule, three rows
    const std::vector<std::string> surnames = {"Фамилия", "Ли", "Римский-Корсаков-Голенище", "Smith"};
    const std::vector<std::string> classes = {"Класс", "9А", "10-й кл", "11B"};
    const std::vector<std::string> sections = {"Раздел", "1. Информатика.", "6. Язык Паскаль. Модули.", "7. Язык Паскаль. Типы данных."};
    const std::vector<std::size_t> rows = {0, 2, 3, 4};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = lines[rows[i]];
        SCOPED_TRACE(line);
        EXPECT_EQ(ColumnOf(line, surnames[i]), ColumnOf(lines[0], "Фамилия"));
        EXPECT_EQ(ColumnOf(line, classes[i]), ColumnOf(lines[0], "Класс"));
        EXPECT_EQ(ColumnOf(line, sections[i]), ColumnOf(lines[0], "Раздел"));
        // Numbers stand right-aligned: every line is as long as the title line.
        EXPECT_EQ(tools::CharacterCount(line), tools::CharacterCount(lines[0]));
    }
    EXPECT_NE(lines[2].find(" 8 из 20   40%       2"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("20 из 20  100%       5"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4].substr(0, 6), "   103");
}

TEST(ReportFormsTest, SummaryTextShowsCountsMeansAndRetakes) {
    const std::string text = examjournal::SummaryText(examjournal::Summarize(journal_testing::Lesson()));
    const std::vector<std::string> lines = LinesOf(text);
    ASSERT_GE(lines.size(), 8U);
    EXPECT_EQ(lines[0], "Итоги по классам и разделам");
    // Class, section, tests, «5» «4» «3» «2», mean grade, mean share.
    EXPECT_NE(lines[4].find("9А"), std::string::npos);
    // The four tests have grades 2, 5, 3 and 5: 15 / 4 = 3,75. The share is 57 right answers of
    // 80, or 71.25%, shown as 71%.
    EXPECT_NE(lines[4].find("4    2    0    1    1            3,75              71%"), std::string::npos) << lines[4];
    EXPECT_NE(text.find("Пересдачи"), std::string::npos);
    // The last of these three grades was typed as ИВАНОВ in 9а, so the line also depends on names
    // being matched without regard to case.
    EXPECT_NE(text.find("  Иванов, 9А, раздел 1: 2, 3, 5\n"), std::string::npos) << text;
}

TEST(ReportFormsTest, CsvForSpreadsheetsInARussianLocale) {
    const std::vector<examjournal::ExamResult> results = {
        Result(1, "Иванов", "9А", 1, 17, 5),
        Result(2, "Петров; Сидоров", "9\"Б\"", 2, 3, 2),
        Result(3, "=HYPERLINK(\"x\")", "-1", 3, 5, 3),
    };
    const std::string csv = examjournal::ResultsCsv(results, false);
    // The byte order mark tells spreadsheet programs that the file is UTF-8. It must be present
    // before substr(3) cuts it off, or rows[0] would lose part of its first title.
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    const std::vector<std::string> rows = LinesOf(csv.substr(3), "\r\n");
    EXPECT_TRUE(csv.ends_with(";3\r\n"));
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], "Строка;Фамилия;Класс;Раздел;Название раздела;Верно;Вопросов;Верно в %;Оценка");
    EXPECT_EQ(rows[1], "1;Иванов;9А;1;Информатика. Кодирование информации. Единицы измерения.;17;20;85;5");
    // A field holding the separator or a quote is put in quotes, and a quote within it is doubled.
    EXPECT_EQ(rows[2], "2;\"Петров; Сидоров\";\"9\"\"Б\"\"\";2;Алгоритмы и их запись. Исполнители. Этапы решения задач.;3;10;30;2");
    // A leading = or - gets an apostrophe, so that a spreadsheet takes the cell as text and not as
    // a formula. The class -1 holds no separator or quote, so it needs no quotes around it.
    EXPECT_EQ(rows[3], "3;\"'=HYPERLINK(\"\"x\"\")\";'-1;3;Основные алгоритмические структуры.;5;10;50;3");
    EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1);  // every line end is CR LF

    const std::string withFiles = examjournal::ResultsCsv({Result(4, "Ли", "5", 4, 1, 2, "класс 5/ball.txt")}, true);
    EXPECT_NE(withFiles.find("\r\nкласс 5/ball.txt;4;Ли;5;4;"), std::string::npos) << withFiles;
}

TEST(ReportFormsTest, PageEscapesEverythingTypedAndHasNoScripts) {
    const std::vector<examjournal::ExamResult> results = {
        Result(1, "<script>alert(1)</script>", "9\"А'", 1, 17, 5),
        Result(2, "Том & Джерри", "<b>", 2, 3, 2),
    };
    const std::string page = examjournal::ResultsHtml(results, examjournal::Summarize(results), {{"ball.txt"}, "24.12.2026 09:15"});
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("Том &amp; Джерри"), std::string::npos);
    // Inside a double-quoted attribute a typed double quote would end the value early, so it has
    // to come out as an entity.
    EXPECT_NE(page.find("data-class=\"9&quot;А&#39;\""), std::string::npos);
    // Any of these would tie the page to something outside itself, and it is meant to open as a
    // single file.
    for (const char* outside : {"src=", "href=", "url(", "@import", "<link", "<img"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
    EXPECT_NE(page.find(">Журнал: ball.txt · "), std::string::npos);
    const std::string two = examjournal::ResultsHtml(results, examjournal::Summarize(results),
                                                     {{"9a/ball.txt", "9b/ball.txt"}, "24.12.2026 09:15"});
    EXPECT_NE(two.find(">Журналы: 9a/ball.txt, 9b/ball.txt · "), std::string::npos);
}

}  // namespace
