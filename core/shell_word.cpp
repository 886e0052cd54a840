#include "core/shell_word.h"

#include <algorithm>

namespace exam {

namespace {

// Signs a shell takes as they are in a word; bytes of UTF-8 letters too.
bool PlainInShell(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80) return true;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view("._-/+,:@%=").find(ch) != std::string_view::npos;
}

}  // namespace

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

}  // namespace exam
