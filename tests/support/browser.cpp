#include "tests/support/browser.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace test_support {

std::optional<std::string> Chromium() {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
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

ToolRun Browse(const std::string& browser, const std::string& profile, const std::vector<std::string>& what) {
    std::vector<std::string> args = {"90", browser, "--headless", "--disable-gpu", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--user-data-dir=" + profile};
    if (::geteuid() == 0) args.emplace_back("--no-sandbox");
    args.insert(args.end(), what.begin(), what.end());
    return RunTool("/usr/bin/timeout", args);
}

std::optional<std::pair<double, double>> PdfPageSize(const std::string& pdf) {
    const std::regex mediaBox(R"re(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])re");
    std::smatch box;
    if (!std::regex_search(pdf, box, mediaBox)) return std::nullopt;
    return std::pair{std::stod(box[1]), std::stod(box[2])};
}

}  // namespace test_support
