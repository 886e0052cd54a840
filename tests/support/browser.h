// Headless Chromium (Debian package chromium) for the tests of the pages the
// project makes: the journal's report, the item analysis and the teacher's
// guide. The fixture below opens a page, gives back the document the browser
// built of it, checks its links and prints it; its tests skip, with a
// message, where the browser is not installed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/folder.h"

namespace test_support {

class BrowserTest : public ::testing::Test {
protected:
    // Skips the test where no browser is on PATH; a fixture over this one
    // calls it first and returns when IsSkipped().
    void SetUp() override;

    // Runs the browser without a window, with a fresh profile of its own in
    // the test's folder, nothing fetched from the network, and `what` (a
    // page and what to do with it).
    ToolRun Browse(const std::vector<std::string>& what);

    // The document the browser built of the page at `url` (--dump-dom).
    ToolRun DumpDom(const std::string& url);

    // Prints the page at `url` to PDF, without header or footer, and checks
    // that its page is A4.
    void ExpectPrintsOnA4(const std::string& url);

    // The URL of a file `name` in the test's folder.
    std::string Url(const std::string& name) const;

    // What does not fit when `page` is laid out as printed on a page whose
    // text is `widthMm` wide: its print rules applied (and its screen-only
    // rules not), the browser's copy written as `name` in the test's folder.
    // Each element that runs past the edge, and each element matching
    // `unbroken` (a CSS selector) that is broken over two lines, described
    // by its tag, class and first words.
    struct PrintedLayout {
        std::vector<std::string> pastTheEdge;
        std::vector<std::string> broken;
        std::size_t unbroken = 0;  // elements matching `unbroken`, broken or not
    };
    PrintedLayout LayOutAsPrinted(const std::string& page, const std::string& name, double widthMm,
                                  const std::string& unbroken = {});

    TempFolder folder_;  // the current directory while the test runs

private:
    std::string browser_;
    int profiles_ = 0;
};

// Checks a document as the browser built it: no two elements with one id,
// every link leading to an element of the page, and nothing taken from
// outside it (no source, script, style sheet or import). `links` is set to
// the number of links.
void ExpectSelfContained(const std::string& dom, std::size_t& links);

}  // namespace test_support
