// The web page of the report in a real browser: headless Chromium opens the
// page exam-journal writes and gives back the document it built, in which the
// rows and the bars are counted and measured; printed, the page is A4.
// Skipped, with a message, where Chromium is not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/folder.h"
#include "tests/support/child_process.h"
#include "base/cp866.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::RunTool;
using test_support::WriteFile;

using PageInBrowserTest = test_support::BrowserTest;

// Each line is here for a check below. Иванов's two tests of section 1 make a retake, the tag and
// the ampersand in Хакер's name try the escaping, and the six tests fall into three groups of
// class and section. Changing a line means working out the rows, groups, retake and bar counts
// again.
constexpr auto Journal = tui::Cp866(
    "              Иванов      9А  тема: 1  правильно  17 ,,балл: 5\r\n"
    "             Петрова      9А  тема: 1  правильно   8 ,,балл: 2\r\n"
    "      <i>Хакер</i> &     10Б  тема: 2  правильно   7 ,,балл: 3\r\n"
    "             Сидоров      9А  тема: 3  правильно  10 ,,балл: 5\r\n"
    "              Иванов      9А  тема: 1  правильно  19 ,,балл: 5\r\n"
    "            Кузнецов     10Б  тема: 2  правильно  10 ,,балл: 5\r\n");

// One bar as read back from the page: the count it claims and the height attribute it was given.
struct Bar {
    int count = 0;
    double height = 0;
};

TEST_F(PageInBrowserTest, TheBrowserShowsEveryRowAndBarsInProportion) {
    WriteFile("ball.txt", Bytes(Journal));
    // No journal is named in the arguments, so ball.txt has to be in place before the run.
    const auto made = RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "page.html"});
    ASSERT_EQ(made.status, 0) << made.err;

    const auto dump = DumpDom(Url("page.html"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The regex iterators below point into this string, so it must stay a named object that
    // outlives them.
    const std::string& dom = dump.out;
    ASSERT_NE(dom.find("<h1>Результаты тестов</h1>"), std::string::npos) << dom.substr(0, 2000);

    // One row per test, in the journal's order, each typed text as text.
    const std::regex row(R"re(<tr class="result">(.*?)</tr>)re");
    // The lazy match ends at the first closing tag, so one cell never swallows the next. The dot
    // matches no line break, so a row has to stand on one line to be found.
    const std::regex cell(R"re(<td[^>]*>(.*?)</td>)re");
    std::vector<std::vector<std::string>> rows;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
        // Copied into a named string because the inner iterators keep pointing into it; a
        // temporary would be gone after the first step.
        const std::string cells = (*it)[1];
        std::vector<std::string> texts;
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c)
            texts.push_back((*c)[1]);
        rows.push_back(texts);
    }
    ASSERT_EQ(rows.size(), 6U);
    // Shares follow from the section's number of questions: 17 of 20 is 85%, 7 of 10 is 70%. The
    // browser writes text back with its entities, so the typed tag is expected as &lt;i&gt;.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Иванов", "9А", "1. Информатика. Кодирование информации. Единицы измерения.", "17 из 20", "85%", "5"},
        {"2", "Петрова", "9А", "1. Информатика. Кодирование информации. Единицы измерения.", "8 из 20", "40%", "2"},
        {"3", "&lt;i&gt;Хакер&lt;/i&gt; &amp;", "10Б", "2. Алгоритмы и их запись. Исполнители. Этапы решения задач.",
         "7 из 10", "70%", "3"},
        {"4", "Сидоров", "9А", "3. Основные алгоритмические структуры.", "10 из 10", "100%", "5"},
        {"5", "Иванов", "9А", "1. Информатика. Кодирование информации. Единицы измерения.", "19 из 20", "95%", "5"},
        {"6", "Кузнецов", "10Б", "2. Алгоритмы и их запись. Исполнители. Этапы решения задач.", "10 из 10", "100%", "5"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(dom.find("<i>"), std::string::npos) << "a typed tag became an element";
    EXPECT_EQ(dom.find("<script"), std::string::npos);

    int groups = 0;
    for (std::size_t at = dom.find("<tr class=\"group\">"); at != std::string::npos;
         at = dom.find("<tr class=\"group\">", at + 1))
        ++groups;
    EXPECT_EQ(groups, 3);  // 9А section 1, 9А section 3, 10Б section 2
    // Both of Иванов's tests, 17 and 19 right, were graded 5, hence "5, 5".
    EXPECT_NE(dom.find("<li class=\"retake\">Иванов, 9А, раздел 1: 5, 5</li>"), std::string::npos);

    // Per class one chart of four bars, 2 to 5, their heights in proportion
    // to the counts and the tallest as tall as the chart allows.
    const std::regex figure(R"re(<figure class="chart" data-class="([^"]*)">(.*?)</figure>)re");
    // The attributes are matched in this exact order. If the page writes them otherwise no bar is
    // found, and the check for four bars fails.
    const std::regex rect(R"re(<rect class="bar grade-(\d)" data-grade="\d" data-count="(\d+)" x="[\d.]+" y="[\d.]+" width="[\d.]+" height="([\d.]+)")re");
    std::map<std::string, std::map<int, Bar>> charts;
    // A figure may run over several lines, which the dot would not cross, so line breaks become
    // spaces first.
    const std::string flat = std::regex_replace(dom, std::regex("\n"), " ");
    for (auto f = std::sregex_iterator(flat.begin(), flat.end(), figure); f != std::sregex_iterator(); ++f) {
        const std::string body = (*f)[2];
        // The entry is made even when no bar matches, so a chart without bars still counts as a
        // chart and fails later on its number of bars.
        auto& bars = charts[(*f)[1]];
        for (auto r = std::sregex_iterator(body.begin(), body.end(), rect); r != std::sregex_iterator(); ++r)
            bars[std::stoi((*r)[1])] = {std::stoi((*r)[2]), std::stod((*r)[3])};
        EXPECT_NE(body.find("<svg"), std::string::npos);
    }
    ASSERT_EQ(charts.size(), 2U);
    const std::map<std::string, std::map<int, int>> counts = {{"9А", {{2, 1}, {3, 0}, {4, 0}, {5, 3}}},
                                                              {"10Б", {{2, 0}, {3, 1}, {4, 0}, {5, 1}}}};
    for (const auto& [className, wanted] : counts) {
        SCOPED_TRACE(className);
        const auto& bars = charts[className];
        // Stops here if bars are missing, before at() below could throw on an absent grade.
        ASSERT_EQ(bars.size(), 4U);
        double tallest = 0;
        int most = 0;
        for (const auto& [grade, bar] : bars) {
            tallest = std::max(tallest, bar.height);
            most = std::max(most, bar.count);
        }
        // Without this, bars all of height 0 would pass the proportion check.
        EXPECT_GT(tallest, 50);
        for (const auto& [grade, count] : wanted) {
            EXPECT_EQ(bars.at(grade).count, count) << "grade " << grade;
            // The product is a double before it is divided, so no fraction is lost. In 9А the most
            // is 3, so the single 2 gets a third of the tallest bar, and grades 3 and 4 get height
            // 0.
            EXPECT_NEAR(bars.at(grade).height, tallest * count / most, 0.2) << "grade " << grade;
        }
    }
}

TEST_F(PageInBrowserTest, PrintedThePageIsA4) {
    WriteFile("ball.txt", Bytes(Journal));
    // Asserted, so that printing is not tried when the page was not made.
    ASSERT_EQ(RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "page.html"}).status, 0);
    ExpectPrintsOnA4(Url("page.html"));
}

}  // namespace
