// The item analysis's page in a real browser: headless Chromium opens the
// page `exam-journal --questions --html` writes for a lesson folder (the
// answers record and its question files, analysis_in_browser.h), a copy of it
// with a probe at its end writes down what the browser drew of each bar (its
// drawn height and fill) and of each flags cell, and the document it built
// is read back; printed, the page is A4.
// Skipped, with a message, where Chromium is not installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/analysis_in_browser.h"

namespace {

using namespace analysis_in_browser;
using test_support::ReadFile;
using test_support::RunTool;

class QuestionsPageInBrowserTest : public test_support::BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        WriteLesson();
        const auto made = RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", "--html", "page.html"});
        ASSERT_EQ(made.status, 0) << made.err;
        page_ = ReadFile("page.html");
    }

    std::string page_;
};

TEST_F(QuestionsPageInBrowserTest, EverySectionEveryOptionAndTheFlagsAsDrawn) {
    ASSERT_NO_FATAL_FAILURE(WriteWithProbe(page_, "probe.html"));
    const auto dump = DumpDom(Url("probe.html"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string& dom = dump.out;
    ASSERT_NE(dom.find("<h1>Разбор вопросов</h1>"), std::string::npos) << dom.substr(0, 2000);
    ExpectAnalysisAsDrawn(dom);
}

TEST_F(QuestionsPageInBrowserTest, PrintedThePageIsA4) { ExpectPrintsOnA4(Url("page.html")); }

// Laid out as printed, on A4 within the page's margins (186 mm of text),
// no column of the analysis runs past the page's edge.
TEST_F(QuestionsPageInBrowserTest, PrintedNoColumnRunsPastThePagesEdge) {
    EXPECT_EQ(LayOutAsPrinted(page_, "printed.html", 186).pastTheEdge, std::vector<std::string>{});
}

// One student's page, printed: nothing past the page's edge, and A4.
TEST_F(QuestionsPageInBrowserTest, OneStudentsPagePrintedFitsA4) {
    const auto made = RunTool(EXAM_JOURNAL_PROGRAM, {"--student", "Ученик8", "--html", "student.html"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(LayOutAsPrinted(ReadFile("student.html"), "printed.html", 186).pastTheEdge, std::vector<std::string>{});
    ExpectPrintsOnA4(Url("student.html"));
}

}  // namespace
