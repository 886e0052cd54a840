/*
 * Turns a question file and a captured screen into the same form, so that a question on the screen
 * can be matched to its block in the file. ReadQuestionBank splits the file's bytes into lines and
 * blocks, and ShownQuestionLines cuts the panel's rows out of the screen. Both pass each line
 * through AsShown and drop empty lines at the end, which lets FindQuestion compare them for plain
 * equality.
 */
#include "tests/e2e/answer_key.h"

#include <fstream>
#include <sstream>

#include "tests/e2e/tmux_session.h"
#include "base/cp866.h"

namespace e2e {

namespace {

constexpr std::size_t StoredLineLength = 70;  // what the program keeps of a line
constexpr std::size_t PanelLineLength = 68;   // what stays inside the panel (columns 8 to 75)
constexpr int FirstTextRow = 3;
constexpr int LastTextRow = 20;
constexpr std::size_t FirstTextColumn = 8;
// The panel is full blocks in its colour, which a terminal may show as
// blanks in that colour: both look the same.
constexpr std::u32string_view PanelFill = U"█ ";

void DropTrailing(std::u32string& line, std::u32string_view glyphs) {
    while (!line.empty() && glyphs.find(line.back()) != std::u32string_view::npos) line.pop_back();
}

void DropTrailingEmptyLines(std::vector<std::u32string>& lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// The lines of a question file: CR ends a line, a LF right after it goes
// with it, an end-of-file mark ends the data.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    // "a\r\nb" gives "a" and "b". A LF with no CR before it stays in its line as an ordinary byte.
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
        if (bytes[i] != '\r') {
            line += bytes[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Trailing blanks go on both sides, so a line's own end spaces cannot be told from the panel's
// fill.
std::u32string AsShown(std::u32string line) {
    if (line.size() > PanelLineLength) line.resize(PanelLineLength);
    DropTrailing(line, PanelFill);
    return line;
}

}  // namespace

std::u32string FromCp866(std::string_view bytes) {
    std::u32string glyphs;
    // Without the cast, a byte from 0x80 up would be a negative index where char is signed.
    for (const char byte : bytes) glyphs += tui::Cp866Glyphs[static_cast<unsigned char>(byte)];
    return glyphs;
}

std::u32string FromUtf8(std::string_view text) {
    std::u32string glyphs;
    while (!text.empty()) {
        const tui::Utf8Step step = tui::DecodeUtf8(text);
        // A step of no length would leave the text as it is and loop forever.
        if (step.length == 0) break;
        glyphs += step.invalid ? U'\uFFFD' : step.codePoint;
        text.remove_prefix(step.length);
    }
    return glyphs;
}

std::vector<BankQuestion> ReadQuestionBank(const std::filesystem::path& file, int count) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::vector<BankQuestion> bank;
    BankQuestion question;
    // Kept from block to block: after "#3" an empty line ends another block, one with no lines and
    // right answer 0.
    char lastFirst = 0;
    for (const std::string& line : SplitLines(bytes.str())) {
        if (static_cast<int>(bank.size()) == count) break;
        const bool terminator = line.empty() ? lastFirst == '#' : line.front() == '#';
        if (!line.empty()) lastFirst = line.front();
        if (!terminator) {
            question.lines.push_back(AsShown(FromCp866(line.substr(0, StoredLineLength))));
            continue;
        }
        // "#3" gives 3; "#", "#7" and an empty line give 0.
        question.rightAnswer = line.size() >= 2 && line[1] >= '1' && line[1] <= '5' ? line[1] - '0' : 0;
        DropTrailingEmptyLines(question.lines);
        bank.push_back(question);
        question = {};
    }
    // Text after the last terminator is not in the bank.
    return bank;
}

std::vector<std::u32string> ShownQuestionLines(const std::string& screen) {
    std::vector<std::u32string> lines;
    for (int row = FirstTextRow; row <= LastTextRow; ++row) {
        const std::u32string cells = FromUtf8(TmuxSession::Row(screen, row));
        // Column 8 is index 7; a shorter row counts as empty, as substr throws when it starts past
        // the end.
        lines.push_back(cells.size() < FirstTextColumn ? std::u32string{}
                                                       : AsShown(cells.substr(FirstTextColumn - 1)));
    }
    DropTrailingEmptyLines(lines);
    return lines;
}

std::optional<std::size_t> FindQuestion(const std::vector<BankQuestion>& bank, const std::vector<std::u32string>& shown) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < bank.size(); ++i) {
        if (bank[i].lines != shown) continue;
        // A second match makes the answer uncertain, so neither is returned.
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

}  // namespace e2e
