/*
 * Runs headless Chromium as a child process and checks the pages it renders. SetUp must come
 * first, as it stores the program's path in browser_, which Browse starts. DumpDom,
 * ExpectPrintsOnA4 and LayOutAsPrinted go through Browse: the first hands back its output, the
 * second reads the PDF it wrote, and the third parses a report that an injected script left in the
 * document. ExpectSelfContained needs no browser, only the text of a document.
 */
#include "tests/support/browser.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <utility>

namespace test_support {

namespace {

// The browser's program on PATH, if there is one.
std::optional<std::string> Chromium() {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    // With "/a:/b" the entries start at 0 and 3, and the next start, 6, ends the loop. An empty
    // entry gives a bare relative name, looked up in the current directory.
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::filesystem::path candidate = std::filesystem::path(folders.substr(at, end - at)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The width and height in points of the first page of a PDF file.
std::optional<std::pair<double, double>> PdfPageSize(const std::string& pdf) {
    // Finds only a box with its origin at 0 0 that stands as plain text in the file; otherwise the
    // result is empty.
    const std::regex mediaBox(R"re(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])re");
    std::smatch box;
    if (!std::regex_search(pdf, box, mediaBox)) return std::nullopt;
    return std::pair{std::stod(box[1]), std::stod(box[2])};
}

}  // namespace

void BrowserTest::SetUp() {
    const std::optional<std::string> browser = Chromium();
    if (!browser) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not opened";
    browser_ = *browser;
}

// Now and then, on a loaded machine, headless Chromium hangs at its start or
// at its end, with the page long done: such a run is ended after
// BrowserPatience seconds and made again with a fresh profile, up to
// BrowserRuns times. A page that hangs the browser every time still fails.
constexpr const char* BrowserPatience = "45";
constexpr int BrowserRuns = 3;
constexpr int TimedOut = 124;  // timeout(1)'s status for a command it ended

ToolRun BrowserTest::Browse(const std::vector<std::string>& what) {
    ToolRun run;
    for (int attempt = 0; attempt < BrowserRuns; ++attempt) {
        // timeout takes its limit first and then the command, hence the order here. The profile
        // number grows over all calls of the fixture, so a retry never meets files left by a run
        // that was ended.
        std::vector<std::string> args = {BrowserPatience, browser_, "--headless", "--disable-gpu", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--user-data-dir=" + folder_.Path() + "/profile-" +
                                                               std::to_string(++profiles_)};
        // Chromium refuses to start as root while its sandbox is on.
        if (::geteuid() == 0) args.emplace_back("--no-sandbox");
        args.insert(args.end(), what.begin(), what.end());
        run = RunTool("/usr/bin/timeout", args);
        // Other failures are returned at once, without a retry. When the last attempt times out
        // too, the caller gets status 124.
        if (run.status != TimedOut) break;
    }
    return run;
}

ToolRun BrowserTest::DumpDom(const std::string& url) { return Browse({"--dump-dom", url}); }

void BrowserTest::ExpectPrintsOnA4(const std::string& url) {
    const std::string pdf = folder_.Path() + "/printed.pdf";
    const auto print = Browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf, url});
    ASSERT_EQ(print.status, 0) << print.err;
    const auto size = PdfPageSize(ReadFile(pdf));
    ASSERT_TRUE(size) << "no page size in the printed file";
    // A4 is 595 x 842 points (US Letter would be 612 x 792).
    EXPECT_NEAR(size->first, 595.3, 1.5);
    EXPECT_NEAR(size->second, 841.9, 1.5);
}

BrowserTest::PrintedLayout BrowserTest::LayOutAsPrinted(const std::string& page, const std::string& name,
                                                        double widthMm, const std::string& unbroken) {
    PrintedLayout layout;
    // A plain text replacement: only rules written exactly this way, with one space, are switched.
    // "not all" matches no medium, which turns the screen rules off.
    std::string copy = std::regex_replace(page, std::regex("@media print"), "@media all");
    copy = std::regex_replace(copy, std::regex("@media screen"), "@media not all");
    // The page's box as wide as the printed page's text.
    const std::string width = "<style>html { width: " + std::to_string(widthMm) + "mm !important; }</style>";
    // The selector lands inside a double-quoted script string, so it must hold no double quote
    // itself. An inline element has one client rectangle per line, so more than one distinct
    // rounded top means it is broken; a block has a single rectangle and never counts. An empty
    // selector is caught beforehand, as querySelectorAll throws on it. The report is appended
    // after the measuring, so it does not measure itself.
    const std::string probe = R"(<script>
const edge = document.documentElement.getBoundingClientRect().right + 0.5;
const described = (el) => el.tagName.toLowerCase() + "." + (el.getAttribute("class") || "") + " «" +
  (el.textContent || "").trim().replace(/\s+/g, " ").slice(0, 60) + "»";
const past = [];
for (const el of document.querySelectorAll("body *"))
  if (el.getBoundingClientRect().right > edge) past.push(described(el));
const broken = [];
const unbroken = ")" + unbroken + R"(";
const words = unbroken ? document.querySelectorAll(unbroken) : [];
for (const el of words) {
  const lines = new Set([...el.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
  if (lines.size > 1) broken.push(described(el));
}
const report = document.createElement("pre");
report.id = "printed-layout";
report.setAttribute("data-unbroken", String(words.length));
report.textContent = "PAST\n" + past.join("\n") + "\nBROKEN\n" + broken.join("\n") + "\nEND";
document.body.appendChild(report);
</script>
)";
    const std::size_t head = copy.find("</head>");
    // The last one, since the text may occur earlier in the page; the probe has to run after the
    // content it measures.
    const std::size_t body = copy.rfind("</body>");
    EXPECT_NE(head, std::string::npos);
    EXPECT_NE(body, std::string::npos);
    // EXPECT_NE does not leave the function, so this does, with an empty layout.
    if (head == std::string::npos || body == std::string::npos || body < head) return layout;
    copy = copy.substr(0, head) + width + copy.substr(head, body - head) + probe + copy.substr(body);
    WriteFile(name, copy);
    const auto dump = Browse({"--window-size=1600,1200", "--dump-dom", Url(name)});
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::smatch report;
    // The dump also holds the probe's own source, but this tag is spelled out only in the element
    // the script built.
    if (!std::regex_search(dump.out, report, std::regex(R"re(<pre id="printed-layout" data-unbroken="(\d+)">)re"))) {
        ADD_FAILURE() << "the probe wrote nothing:\n" << dump.out.substr(0, 2000);
        return layout;
    }
    layout.unbroken = std::stoul(report[1]);
    const std::size_t from = static_cast<std::size_t>(report.position(0) + report.length(0));
    const std::string text = dump.out.substr(from, dump.out.find("</pre>", from) - from);
    const std::size_t broken = text.find("\nBROKEN\n");
    const std::size_t end = text.rfind("\nEND");
    // With nothing to report the text is "PAST\n\nBROKEN\n\nEND": broken is 5 and end is 13, and
    // both parts come out empty.
    if (!text.starts_with("PAST\n") || broken == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "the probe's report is not whole: " << text;
        return layout;
    }
    // Splits at newlines and drops empty lines, so an empty part gives an empty list.
    const auto lines = [](const std::string& part) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at < part.size();) {
            const std::size_t next = std::min(part.find('\n', at), part.size());
            if (next > at) out.push_back(part.substr(at, next - at));
            at = next + 1;
        }
        return out;
    };
    layout.pastTheEdge = lines(text.substr(5, broken - 5));
    // 8 is the length of "\nBROKEN\n", as 5 above is that of "PAST\n". The comparison keeps the
    // unsigned difference from wrapping round.
    layout.broken = lines(text.substr(broken + 8, end > broken + 8 ? end - broken - 8 : 0));
    return layout;
}

std::string BrowserTest::Url(const std::string& name) const { return "file://" + folder_.Path() + "/" + name; }

void ExpectSelfContained(const std::string& dom, std::size_t& links) {
    links = 0;
    std::set<std::string> ids;
    // The leading space keeps attributes such as data-id from counting. Ids are gathered before
    // the links are checked, because a link may point further down the page.
    const std::regex id(R"re( id="([^"]+)")re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1]).second) << "two elements with the id " << (*it)[1];
    const std::regex href(R"re(href="([^"]*)")re");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), href); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        // Returns at the first link out of the page: links then holds the count so far, and the
        // checks below do not run.
        ASSERT_TRUE(target.starts_with("#")) << "a link out of the page: " << target;
        // A bare "#" fails here too, since an empty id is never collected.
        EXPECT_EQ(ids.count(target.substr(1)), 1u) << "a broken link: " << target;
        ++links;
    }
    // Searched as plain text in the whole document, so these strings may not appear even in the
    // visible words.
    for (const char* outside : {"src=", "<script", "<link", "@import", "url("})
        EXPECT_EQ(dom.find(outside), std::string::npos) << outside;
}

}  // namespace test_support
