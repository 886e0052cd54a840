// The regrading's page in a real browser: headless Chromium opens the page
// `exam-journal --regrade --html` writes for the item analysis's fixture
// with its planted key put right, in a window as wide as the printed page's
// text; a probe at the end of a copy writes down how far right each row of
// the table reaches and how a changed grade is drawn. Printed, the page is A4.
// Skipped, with a message, where Chromium is not installed.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"

namespace {

using test_support::ReadFile;
using test_support::RunTool;
using test_support::WriteFile;

// The text of an A4 page between the page's margins (12 mm each side), at
// the browser's 96 pixels to the inch.
constexpr int PrintedWidth = 186 * 96 * 10 / 254;

// Each row gets how far right its last cell reaches beyond the body's right
// edge (0 when inside it), and each new grade how it is drawn: its weight
// and what follows it.
constexpr std::string_view Probe = R"(<script>
const right = document.body.getBoundingClientRect().right;
for (const row of document.querySelectorAll("table.regrade tr")) {
  const past = Math.max(0, row.lastElementChild.getBoundingClientRect().right - right);
  row.setAttribute("data-past", past.toFixed(0));
}
for (const cell of document.querySelectorAll("td.grade-now")) {
  const after = getComputedStyle(cell, "::after").content;
  cell.setAttribute("data-drawn", getComputedStyle(cell).fontWeight + ";" + after);
}
</script>
)";

class RegradePageInBrowserTest : public test_support::BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        WriteFile("ball.txt", answers_testing::FixtureJournal(9) + answers_testing::JournalLine("Петров", "9Б", 2, 6, 3));
        WriteFile("otvety.txt", answers_testing::FixtureRecord());
        WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::RightKeys));
        const auto made = RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--html", "page.html"});
        ASSERT_EQ(made.status, 0) << made.err;
        page_ = ReadFile("page.html");
    }

    std::string page_;
};

TEST_F(RegradePageInBrowserTest, EveryRowFitsThePrintedWidthAndAChangedGradeIsMarkedBeyondColour) {
    EXPECT_EQ(page_.find("<script"), std::string::npos) << "the page itself runs nothing";
    const std::size_t end = page_.rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    WriteFile("probe.html", page_.substr(0, end) + std::string(Probe) + page_.substr(end));
    const auto dump =
        Browse({"--window-size=" + std::to_string(PrintedWidth) + ",1200", "--dump-dom", Url("probe.html")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string& dom = dump.out;
    ASSERT_NE(dom.find("<h1>Пересчёт оценок</h1>"), std::string::npos) << dom.substr(0, 2000);

    const std::regex row(R"re(<tr(?: class="([^"]*)")? data-past="(\d+)">)re");
    std::vector<std::string> kinds;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
        kinds.push_back((*it)[1]);
        EXPECT_EQ((*it)[2], "0") << "a row reaches past the page's edge: " << (*it)[0];
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"", "regraded changed", "regraded changed", "regraded changed",
                                               "regraded", "regraded", "regraded changed", "regraded", "regraded",
                                               "regraded", "not-regraded", "not-regraded"}))
        << "the head's row, then the tests";

    // A changed grade is bold and followed by an arrow, not only coloured
    // (the document gives the quotes of the content as &quot;).
    const std::regex grade(R"re(<td class="number grade-now" data-drawn="(\d+);([^"]*)">(\d?)</td>)re");
    std::vector<std::string> drawn;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), grade); it != std::sregex_iterator(); ++it)
        drawn.push_back(std::string((*it)[3]) + " " + std::string((*it)[1]) + " " + std::string((*it)[2]));
    ASSERT_EQ(drawn.size(), 11u) << dom;
    EXPECT_EQ(drawn[0], "5 700 &quot; ←&quot;");
    EXPECT_EQ(drawn[3], "3 400 none");
    EXPECT_EQ(drawn[5], "2 700 &quot; ←&quot;");
}

TEST_F(RegradePageInBrowserTest, PrintedThePageIsA4) { ExpectPrintsOnA4(Url("page.html")); }

}  // namespace
