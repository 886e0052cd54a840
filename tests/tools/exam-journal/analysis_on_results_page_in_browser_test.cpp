// The results page where the answers record lies beside the journal, in a
// real browser: headless Chromium opens the page `exam-journal --html`
// writes for a lesson (its journal, and the record and question files of
// analysis_in_browser.h), and in the document it built the item analysis's
// sections follow the results, every question's row drawn with its bars as
// counted and the key's bar in the key's colour, the flags marked; nothing
// on the page leads out of it or to nowhere; printed, it is A4.
// Skipped, with a message, where Chromium is not installed.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/analysis_in_browser.h"
#include "base/cp866.h"

namespace {

using namespace analysis_in_browser;
using test_support::ReadFile;
using test_support::RunTool;

// The journal lines of the record's tests, in its order: section 2's ten
// tests, then section 3's three.
constexpr auto Journal = tui::Cp866(
    "             Ученик1      9А  тема: 2  правильно   8 ,,балл: 4\r\n"
    "             Ученик2      9А  тема: 2  правильно   7 ,,балл: 4\r\n"
    "             Ученик3      9А  тема: 2  правильно   7 ,,балл: 4\r\n"
    "             Ученик4      9А  тема: 2  правильно   5 ,,балл: 3\r\n"
    "             Ученик5      9А  тема: 2  правильно   5 ,,балл: 3\r\n"
    "             Ученик6      9А  тема: 2  правильно   5 ,,балл: 3\r\n"
    "             Ученик7      9А  тема: 2  правильно   4 ,,балл: 3\r\n"
    "             Ученик8      9А  тема: 2  правильно   3 ,,балл: 2\r\n"
    "             Ученик9      9А  тема: 2  правильно   3 ,,балл: 2\r\n"
    "            Ученик10      9А  тема: 2  правильно   1 ,,балл: 2\r\n"
    "             Андреев      9Б  тема: 3  правильно  10 ,,балл: 5\r\n"
    "            Борисова      9Б  тема: 3  правильно   8 ,,балл: 4\r\n"
    "              Волков      9Б  тема: 3  правильно   7 ,,балл: 4\r\n");

constexpr std::string_view AnalysisHeading = "<h2 class=\"analysis\">Разбор вопросов</h2>";

class AnalysisOnResultsPageTest : public test_support::BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        test_support::WriteFile("ball.txt", Journal.view());
        WriteLesson();
        const auto made = RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "page.html"});
        ASSERT_EQ(made.status, 0) << made.err;
        page_ = ReadFile("page.html");
    }

    std::string page_;
};

// The texts of the page's headings of the first two levels, in order.
std::vector<std::string> Headings(const std::string& dom) {
    std::vector<std::string> texts;
    const std::regex heading(R"re(<h([12])[^>]*>(.*?)</h\1>)re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), heading); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[2]);
    return texts;
}

TEST_F(AnalysisOnResultsPageTest, TheAnalysisFollowsTheResultsAndNoLinkLeadsAstray) {
    const auto dump = DumpDom(Url("page.html"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string& dom = dump.out;
    EXPECT_EQ(Headings(dom),
              (std::vector<std::string>{"Результаты тестов", "Тесты", "Итоги по классам и разделам",
                                        "Оценки по классам", "Разбор вопросов", std::string(SectionTwo),
                                        std::string(SectionThree)}));
    std::size_t results = 0;
    for (std::size_t at = dom.find("<tr class=\"result\">"); at != std::string::npos;
         at = dom.find("<tr class=\"result\">", at + 1))
        ++results;
    EXPECT_EQ(results, 13U) << "a row per journal line";
    const std::size_t analysis = dom.find(AnalysisHeading);
    ASSERT_NE(analysis, std::string::npos) << "no item analysis on the results page";
    EXPECT_GT(analysis, dom.find("<tr class=\"result\">")) << "the analysis comes after the results";
    EXPECT_NE(dom.find("<p class=\"facts\">Запись ответов: otvety.txt</p>", analysis), std::string::npos);

    std::size_t links = 0;
    test_support::ExpectSelfContained(dom, links);
}

TEST_F(AnalysisOnResultsPageTest, EveryQuestionRowWithItsKeyAsDrawn) {
    ASSERT_NO_FATAL_FAILURE(WriteWithProbe(page_, "probe.html"));
    const auto dump = DumpDom(Url("probe.html"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string& dom = dump.out;
    ASSERT_NE(dom.find("<h1>Результаты тестов</h1>"), std::string::npos) << dom.substr(0, 2000);
    const std::size_t analysis = dom.find(AnalysisHeading);
    ASSERT_NE(analysis, std::string::npos) << "no item analysis on the results page";
    ExpectAnalysisAsDrawn(dom.substr(analysis));
}

TEST_F(AnalysisOnResultsPageTest, PrintedThePageIsA4) { ExpectPrintsOnA4(Url("page.html")); }

// Laid out as printed, on A4 within the page's margins (186 mm of text),
// no column runs past the page's edge: the results with the dates and the
// time-outs from the record, the summary, the charts and the analysis.
TEST_F(AnalysisOnResultsPageTest, PrintedNoColumnRunsPastThePagesEdge) {
    ASSERT_NE(page_.find("<th>Дата и время</th>"), std::string::npos);
    ASSERT_NE(page_.find("<th>Время вышло</th>"), std::string::npos);
    EXPECT_EQ(LayOutAsPrinted(page_, "printed.html", 186).pastTheEdge, std::vector<std::string>{});
}

}  // namespace
