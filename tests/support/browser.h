// Headless Chromium (Debian package chromium) for the tests of the pages the
// project makes: the journal's report and the teacher's guide. The tests
// skip, with a message, where it is not installed.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace test_support {

// The browser's program on PATH, if there is one.
std::optional<std::string> Chromium();

// Runs the browser without a window, with a fresh profile in `profile`,
// nothing fetched from the network, and `what` (a page and what to do).
ToolRun Browse(const std::string& browser, const std::string& profile, const std::vector<std::string>& what);

// The width and height in points of the first page of a PDF file.
std::optional<std::pair<double, double>> PdfPageSize(const std::string& pdf);

}  // namespace test_support
