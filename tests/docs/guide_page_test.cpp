// The teacher's guide as the HTML page made at build time, opened in
// headless Chromium: the document the browser builds has every heading of
// the Markdown, in order; every link inside the page leads to an element of
// it; nothing comes from outside the page; printed, it is A4.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/folder.h"

namespace {

using test_support::ReadFile;

// The headings of the Markdown, "## Title" lines outside fenced code, as
// the reader sees them (code marks taken off).
std::vector<std::string> MarkdownHeadings(const std::string& text) {
    std::vector<std::string> headings;
    bool inCode = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("```")) inCode = !inCode;
        if (inCode) continue;
        const std::smatch found = [&] {
            std::smatch match;
            std::regex_match(line, match, std::regex("#{1,3} (.+)"));
            return match;
        }();
        if (!found.empty()) headings.push_back(std::regex_replace(found[1].str(), std::regex("`"), ""));
    }
    return headings;
}

std::string Unescaped(std::string text) {
    text = std::regex_replace(text, std::regex("<[^>]+>"), "");
    for (const auto& [entity, sign] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
        text = std::regex_replace(text, std::regex(entity), sign);
    return text;
}

class GuidePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = test_support::Chromium();
        if (!browser_) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not opened";
    }
    test_support::ToolRun Browse(const std::vector<std::string>& what) {
        return test_support::Browse(*browser_, folder_.Path() + "/profile-" + std::to_string(++profiles_), what);
    }
    const std::string url_ = std::string("file://") + EXAM_GUIDE_PAGE;
    test_support::TempFolder folder_;
    std::optional<std::string> browser_;
    int profiles_ = 0;
};

TEST_F(GuidePageTest, EveryHeadingIsThereAndEveryLinkLeadsInsideThePage) {
    const auto dump = Browse({"--dump-dom", url_});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string dom = std::regex_replace(dump.out, std::regex("\n"), " ");

    std::vector<std::string> shown;
    std::set<std::string> ids;
    const std::regex heading(R"re(<h([1-3])( id="([^"]*)")?>(.*?)</h\1>)re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), heading); it != std::sregex_iterator(); ++it)
        shown.push_back(Unescaped((*it)[4]));
    const std::regex id(R"re( id="([^"]+)")re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1]).second) << "two elements with the id " << (*it)[1];
    const std::vector<std::string> written = MarkdownHeadings(ReadFile(EXAM_GUIDE_SOURCE));
    ASSERT_GT(written.size(), 30u);
    EXPECT_EQ(shown, written);

    std::size_t links = 0;
    const std::regex href(R"re(href="([^"]*)")re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), href); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        ASSERT_TRUE(target.starts_with("#")) << "a link out of the page: " << target;
        EXPECT_EQ(ids.count(target.substr(1)), 1u) << "a broken link: " << target;
        ++links;
    }
    // The contents lead to every section, and the guide's own references too.
    EXPECT_GT(links, written.size());
    EXPECT_NE(dom.find(">«Защищённая установка»</a>"), std::string::npos);
    for (const char* outside : {"src=", "<script", "<link", "@import", "url("})
        EXPECT_EQ(dom.find(outside), std::string::npos) << outside;
}

TEST_F(GuidePageTest, PrintedThePageIsA4) {
    const std::string pdf = folder_.Path() + "/guide.pdf";
    const auto print = Browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf, url_});
    ASSERT_EQ(print.status, 0) << print.err;
    const auto size = test_support::PdfPageSize(ReadFile(pdf));
    ASSERT_TRUE(size) << "no page size in the printed file";
    EXPECT_NEAR(size->first, 595.3, 1.5);
    EXPECT_NEAR(size->second, 841.9, 1.5);
}

}  // namespace
