#include "tools/exam-check/names.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/lesson_name_match.h"

namespace examcheck {

namespace {

// Signs a shell takes as they are in a word; bytes of UTF-8 letters too.
bool PlainInShell(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80) return true;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view("._-/+,:@%=").find(ch) != std::string_view::npos;
}

}  // namespace

std::string SectionFileName(int section) {
    return std::string(exam::QuestionFileName(static_cast<std::size_t>(section)).View());
}

std::optional<int> SectionOfName(std::string_view path) {
    const std::optional<std::size_t> section = exam::SectionOfQuestionFile(BaseName(path));
    if (!section) return std::nullopt;
    return static_cast<int>(*section);
}

std::string_view BaseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FolderPart(std::string_view path) { return path.substr(0, path.size() - BaseName(path).size()); }

std::string ShownFolder(const std::string& folder) {
    if (folder != ".") return folder;
    std::array<char, 4096> path{};
    return ::getcwd(path.data(), path.size()) != nullptr ? std::string(path.data()) : folder;
}

std::string ShellWord(std::string_view path) {
    if (!path.empty() && !path.starts_with('-') && std::all_of(path.begin(), path.end(), PlainInShell))
        return std::string(path);
    std::string word = "'";
    for (const char ch : path) {
        if (ch == '\'') word += "'\\''";
        else word += ch;
    }
    word += '\'';
    return word;
}

}  // namespace examcheck
