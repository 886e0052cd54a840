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
    // A name that begins with a dash is the same file as ./name, which no
    // command reads as an option.
    const std::string named = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    if (!named.empty() && std::all_of(named.begin(), named.end(), PlainInShell)) return named;
    std::string word = "'";
    for (const char ch : named) {
        if (ch == '\'') word += "'\\''";
        else word += ch;
    }
    word += '\'';
    return word;
}

}  // namespace exam
