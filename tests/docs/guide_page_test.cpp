// The teacher's guide as the HTML page made at build time, opened in
// headless Chromium: the document the browser builds has every heading of
// the Markdown, in order; every link inside the page leads to an element of
// it; nothing comes from outside the page; printed, it is A4.
#include <gtest/gtest.h>

#include <regex>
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

class GuidePageTest : public test_support::BrowserTest {
protected:
    const std::string url_ = std::string("file://") + EXAM_GUIDE_PAGE;
};

TEST_F(GuidePageTest, EveryHeadingIsThereAndEveryLinkLeadsInsideThePage) {
    const auto dump = DumpDom(url_);
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string dom = std::regex_replace(dump.out, std::regex("\n"), " ");

    std::vector<std::string> shown;
    const std::regex heading(R"re(<h([1-3])( id="([^"]*)")?>(.*?)</h\1>)re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), heading); it != std::sregex_iterator(); ++it)
        shown.push_back(Unescaped((*it)[4]));
    const std::vector<std::string> written = MarkdownHeadings(ReadFile(EXAM_GUIDE_SOURCE));
    ASSERT_GT(written.size(), 30u);
    EXPECT_EQ(shown, written);

    std::size_t links = 0;
    test_support::ExpectSelfContained(dom, links);
    // The contents lead to every section, and the guide's own references too.
    EXPECT_GT(links, written.size());
    EXPECT_NE(dom.find(">«Защищённая установка»</a>"), std::string::npos);
}

TEST_F(GuidePageTest, PrintedThePageIsA4) { ExpectPrintsOnA4(url_); }

}  // namespace
