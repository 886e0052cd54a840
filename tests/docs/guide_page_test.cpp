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

// Laid out as printed, on A4 within the guide's margins (178 mm of text),
// nothing runs past the page's edge, and no command or option in the text
// is broken over two lines inside a word (after the hyphen of --summary, say).
TEST_F(GuidePageTest, PrintedNoCommandIsBrokenInsideAWordAndNothingRunsPastTheEdge) {
    const PrintedLayout layout = LayOutAsPrinted(ReadFile(EXAM_GUIDE_PAGE), "printed.html", 178, "code .word");
    EXPECT_GT(layout.unbroken, 1000u) << "the words of the code, each kept whole";
    EXPECT_EQ(layout.broken, std::vector<std::string>{});
    EXPECT_EQ(layout.pastTheEdge, std::vector<std::string>{});
}

// A shell text as the shell reads it: its lines continued by a backslash
// joined, comments dropped, runs of spaces made one; the commands left.
std::vector<std::string> AsTheShellReadsIt(std::string text) {
    text = std::regex_replace(Unescaped(text), std::regex("\\\\\n"), "");
    std::vector<std::string> commands;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        char quote = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (quote != 0) {
                if (line[i] == quote) quote = 0;
            } else if (line[i] == '\'' || line[i] == '"') {
                quote = line[i];
            } else if (line[i] == '#' && (i == 0 || line[i - 1] == ' ')) {
                line.resize(i);
                break;
            }
        }
        line = std::regex_replace(line, std::regex(" +"), " ");
        line = std::regex_replace(line, std::regex("^ | $"), "");
        if (!line.empty()) commands.push_back(line);
    }
    return commands;
}

// Each command block is printed as typed: its printed twin, its long lines
// broken at spaces with the shell's continuation, reads to the shell as the
// block on the screen does, and its lines fit the printed page.
TEST(GuidePageText, EveryCommandIsPrintedAsTheShellReadsIt) {
    const std::string page = ReadFile(EXAM_GUIDE_PAGE);
    const std::regex pair(R"re(<pre class="command screen"><code class="language-sh">([\s\S]*?)</code></pre>\n)re"
                          R"re(<pre class="command paper" aria-hidden="true"><code>([\s\S]*?)</code></pre>)re");
    std::size_t blocks = 0;
    std::size_t continued = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), pair); it != std::sregex_iterator(); ++it) {
        ++blocks;
        const std::string screen = (*it)[1];
        const std::string paper = (*it)[2];
        SCOPED_TRACE(Unescaped(screen));
        EXPECT_EQ(AsTheShellReadsIt(paper), AsTheShellReadsIt(screen));
        const std::string printed = Unescaped(paper);
        for (std::size_t at = 0; at < printed.size();) {
            const std::size_t end = std::min(printed.find('\n', at), printed.size());
            const std::string line = printed.substr(at, end - at);
            at = end + 1;
            std::size_t characters = 0;
            for (const char byte : line) characters += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
            EXPECT_LE(characters, 80u) << line;
        }
        if (paper.find("\\\n") != std::string::npos) ++continued;
    }
    EXPECT_GT(blocks, 20u) << "every sh block of the guide";
    EXPECT_GT(continued, 0u) << "the long commands are printed continued";
}

}  // namespace
