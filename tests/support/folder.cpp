/*
 * Gives tests folders of their own and plain whole-file helpers. ScratchFolder makes a uniquely
 * named folder and removes it when destroyed; TempFolder holds one and makes it the current
 * directory for its lifetime. WriteFile and ReadFile build on WriteBytes and ReadBytes, turning a
 * failure into an exception.
 */
#include "tests/support/folder.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {

ScratchFolder::ScratchFolder(std::string_view label, std::filesystem::perms mode) {
    std::string pattern = (std::filesystem::temp_directory_path() / "exam-").string();
    for (const char ch : label) pattern += ch == '/' ? '-' : ch;  // parameterized test names hold slashes
    pattern += "-XXXXXX";
    // mkdtemp writes the real name over the Xs in place, so pattern is the folder's path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
    std::filesystem::permissions(path_, mode);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // A test may have taken rights away, and without the owner's the folder could not be emptied.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

TempFolder::TempFolder() : previous_(std::filesystem::current_path().string()) { std::filesystem::current_path(path_); }

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Runs before folder_ is destroyed, so the directory is left before it is removed.
    std::filesystem::current_path(previous_, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void WriteFile(const std::string& name, std::string_view bytes) {
    if (!WriteBytes(name, bytes)) throw std::runtime_error("cannot write " + name);
}

std::string ReadFile(const std::string& name) {
    // ReadBytes gives an empty text for an unreadable file too, so opening is tried first.
    if (!std::ifstream(name, std::ios::binary)) throw std::runtime_error("cannot read " + name);
    return ReadBytes(name);
}

bool Exists(const std::string& name) { return std::filesystem::exists(name); }

std::string ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& name : names) list += name + " ";
    return list;
}

std::vector<std::string> CrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    // "a\r\nb" gives two lines, "a\r\n" only one: an end at the very end starts no new line.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 2;
    }
    return lines;
}

}  // namespace test_support
