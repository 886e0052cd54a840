// Walks a question file block by block as the loader does, and notes every
// line that would show badly, be lost, or keep the test from starting.
#include "tools/exam-check/bank_check.h"

#include <algorithm>
#include <string>

#include "core/bank_reader.h"
#include "core/limits.h"

namespace examcheck {

namespace {

using exam::MaxTextLines;
using exam::PanelLineWidth;

// Where the walk through the file stands.
struct Walk {
    std::string_view bytes;
    BankCheck& check;
    int question = 1;            // the question being read
    std::size_t textLines = 0;
    bool wrongEncodingPlaced = false;
    exam::LineEnd lastLineEnd = exam::LineEnd::NoLine;  // of the last line read
    // The numbered options of the question being read.
    int lastOption = 0;                // the number of the last one; 0 before there is one
    std::uint32_t lastOptionLine = 0;  // the line it stands on
    std::size_t tooMany = NoFinding;   // the question's finding of an option past the buttons
    bool listsFound = false;           // options numbered from 1 again were found

    static constexpr std::size_t NoFinding = static_cast<std::size_t>(-1);

    // A new question: its text lines and options are still to come.
    void StartQuestion(int number) {
        question = number;
        textLines = 0;
        lastOption = 0;
        lastOptionLine = 0;
        tooMany = NoFinding;
        listsFound = false;
    }
};

void Add(Walk& walk, ProblemKind kind, std::uint32_t line, std::size_t amount = 0, char answer = 0) {
    walk.check.problems.push_back(
        {kind, line, walk.question, walk.question <= walk.check.asked, amount, answer});
}

void AddForFile(Walk& walk, ProblemKind kind, std::uint32_t line, std::size_t amount = 0) {
    walk.check.problems.push_back({kind, line, 0, true, amount, 0});
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The number the digits from `at` on make ("#10" from 1: 10), at most nine
// of them taken.
std::size_t NumberAt(std::string_view text, std::size_t at) {
    std::size_t number = 0;
    for (std::size_t digits = 0; at < text.size() && IsDigit(text[at]) && digits < 9; ++at, ++digits)
        number = number * 10 + static_cast<std::size_t>(text[at] - '0');
    return number;
}

// An option's number at `at`: one or two digits and ')', from 1; 0 for none.
int OptionNumberAt(std::string_view line, std::size_t at) {
    std::size_t end = at;
    while (end < line.size() && end - at < 3 && IsDigit(line[end])) ++end;
    if (end == at || end - at > 2 || end == line.size() || line[end] != ')') return 0;
    return static_cast<int>(NumberAt(line, at));
}

// Calls `each` with the number of every option a text line holds: a line
// that begins (after spaces) with an option, "1) три", holds it, and after a
// space each next one in turn, "1) три  2) четыре". Other numbers with ')'
// are no options: "в 2) случае" inside a sentence, "(100, 50)" on an option's line.
template <typename Each>
void ForEachOption(std::string_view line, const Each& each) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return;
    int last = OptionNumberAt(line, start);
    if (last == 0) return;
    each(last);
    for (std::size_t at = start + 1; at < line.size(); ++at)
        if ((line[at - 1] == ' ' || line[at - 1] == '\t') && OptionNumberAt(line, at) == last + 1) each(++last);
}

// The screen has a button for options 1 to 5 only, and one right answer
// for the whole panel: an option past them can never be chosen, and a
// second list numbered from 1 is almost always the next question, its
// terminator line missing.
void CheckOptions(Walk& walk, const exam::BankLine& line) {
    ForEachOption(std::string_view(line.text), [&](int number) {
        if (number == 1 && walk.lastOption > 0 && !walk.listsFound) {
            Add(walk, ProblemKind::TwoOptionLists, line.number, walk.lastOptionLine);
            walk.listsFound = true;
        }
        if (number > exam::AnswerCount) {
            const auto highest = static_cast<std::size_t>(number);
            if (walk.tooMany == Walk::NoFinding) {
                walk.tooMany = walk.check.problems.size();
                Add(walk, ProblemKind::TooManyOptions, line.number, highest);
            } else {
                std::size_t& amount = walk.check.problems[walk.tooMany].amount;
                amount = std::max(amount, highest);
            }
        }
        walk.lastOption = number;
        walk.lastOptionLine = line.number;
    });
}

void CheckTerminator(Walk& walk, const exam::BankLine& line) {
    const std::string_view text = line.text;
    if (text.empty()) {
        Add(walk, ProblemKind::BlankQuestion, line.number);
        return;
    }
    if (walk.textLines == 0) Add(walk, ProblemKind::QuestionWithoutText, line.number);
    if (text.size() < 2) Add(walk, ProblemKind::NoAnswerDigit, line.number);
    else if ((text[1] == ' ' || text[1] == '\t') && text.size() > 2 && exam::AnswerOfDigit(text[2]) != 0)
        Add(walk, ProblemKind::SpaceBeforeAnswerDigit, line.number, static_cast<unsigned char>(text[2]), text[1]);
    else if (exam::AnswerKey(text) == 0) Add(walk, ProblemKind::AnswerDigitOutOfRange, line.number, 0, text[1]);
    // "#10": the program reads the 1 and takes the 0 for a note.
    else if (text.size() > 2 && IsDigit(text[2]))
        Add(walk, ProblemKind::AnswerNumberTooLong, line.number, NumberAt(text, 1), text[1]);
}

// Lengths count the characters the line will have in code page 866, which
// for a file still in UTF-8 are its code points, not its bytes.
void CheckTextLine(Walk& walk, const exam::BankLine& line, std::string_view whole) {
    ++walk.textLines;
    if (walk.textLines == MaxTextLines + 1) Add(walk, ProblemKind::TooManyTextLines, line.number);
    const std::size_t length = CharacterCount(whole, walk.check.encoding);
    if (length > exam::ReadLineLength) Add(walk, ProblemKind::RestSkipped, line.number, length);
    else if (length > exam::StoredLineLength) Add(walk, ProblemKind::CutWhenStored, line.number, length);
    else if (length > PanelLineWidth) Add(walk, ProblemKind::PastThePanel, line.number, length);
    // The screen writes a line as it stands: a backspace moves the text back,
    // a bell vanishes, a tab shows as a small circle. (Lone LFs are line ends
    // of the file as converted.)
    const auto control = std::find_if(whole.begin(), whole.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 && ch != '\n';
    });
    if (control != whole.end())
        Add(walk, ProblemKind::ControlCharacter, line.number, static_cast<unsigned char>(*control));
    CheckOptions(walk, line);
}

void NoteLineBytes(Walk& walk, const exam::BankLine& line, std::string_view whole) {
    if (walk.check.encoding != Encoding::Cp866 && !walk.wrongEncodingPlaced) {
        if (line.number == 1 && whole.starts_with(Utf8ByteOrderMark)) whole.remove_prefix(Utf8ByteOrderMark.size());
        if (std::any_of(whole.begin(), whole.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
            AddForFile(walk, ProblemKind::WrongEncoding, line.number);
            walk.wrongEncodingPlaced = true;
        }
    }
}

// The data has ended inside a question, which the program refuses.
void CheckEndInside(Walk& walk, const exam::QuestionBlocks& blocks) {
    if (blocks.Lines().LinesRead() == 0) Add(walk, ProblemKind::EmptyFile, 1);
    else Add(walk, ProblemKind::EndsInsideQuestion, blocks.BlockFirstLine());
}

void CheckEndMark(Walk& walk, const exam::BankReader& reader) {
    if (!reader.StoppedAtMark()) return;
    const std::string_view behind = walk.bytes.substr(reader.Offset() + 1);
    if (behind.find_first_not_of(exam::EndOfFileMark) == std::string_view::npos) return;
    // The mark ends the last line read, or stands at the start of a line of its own.
    const std::uint32_t line = walk.lastLineEnd == exam::LineEnd::EndOfFileMark ? reader.LinesRead()
                                                                                : reader.LinesRead() + 1;
    walk.check.problems.push_back({ProblemKind::DataAfterEndMark, line, 0, false, behind.size(), 0});
}

bool StopsTheTest(const Problem& problem) {
    return problem.inTest && (problem.kind == ProblemKind::EmptyFile || problem.kind == ProblemKind::TooManyTextLines ||
                              problem.kind == ProblemKind::EndsInsideQuestion);
}

// The file with a CR put before every LF that has none, up to the first
// end-of-file mark: what `exam-check --convert` makes of its line ends.
std::string WithCarriageReturns(std::string_view bytes) {
    const std::size_t mark = std::min(bytes.find(exam::EndOfFileMark), bytes.size());
    std::string converted;
    converted.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t at = 0; at < mark; ++at) {
        if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) converted += '\r';
        converted += bytes[at];
    }
    converted.append(bytes.substr(mark));
    return converted;
}

// Reads the file block by block as the loader does.
BankCheck WalkFile(std::string_view bytes, int asked) {
    BankCheck check;
    check.asked = asked;
    check.encoding = GuessEncoding(bytes.substr(0, bytes.find(exam::EndOfFileMark)));
    Walk walk{bytes, check};
    if (bytes.starts_with(Utf8ByteOrderMark)) AddForFile(walk, ProblemKind::ByteOrderMark, 1);

    exam::QuestionBlocks blocks;
    blocks.Attach(bytes);
    for (;;) {
        blocks.Next();  // reading memory never fails
        const exam::BankLine& line = blocks.Line();
        if (blocks.Block() != walk.question) walk.StartQuestion(blocks.Block());
        if (blocks.Kind() == exam::BlockLine::EndsInside) CheckEndInside(walk, blocks);
        if (line.end == exam::LineEnd::NoLine) break;
        walk.lastLineEnd = line.end;
        const std::string_view whole = bytes.substr(line.start, line.length);
        NoteLineBytes(walk, line, whole);
        if (blocks.Kind() == exam::BlockLine::Terminator) {
            CheckTerminator(walk, line);
            ++check.questions;
        } else {
            CheckTextLine(walk, line, whole);
        }
    }
    CheckEndMark(walk, blocks.Lines());
    check.refused = std::any_of(check.problems.begin(), check.problems.end(), StopsTheTest);
    check.refusedAsConverted = check.refused;
    return check;
}

}  // namespace

LineEnds CountLineEnds(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find(exam::EndOfFileMark));
    LineEnds ends;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r') {
            if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
            ++ends.all;
        } else if (bytes[at] == '\n') {
            ++ends.all;
            if (++ends.loneLineFeeds == 1) ends.firstLoneLine = static_cast<std::uint32_t>(ends.all);
        }
    }
    return ends;
}

bool BankCheck::Sound() const {
    return Missing() == 0 && !refused &&
           std::none_of(problems.begin(), problems.end(), [](const Problem& p) { return p.inTest; });
}

std::size_t BankCheck::Errors() const {
    std::size_t errors = static_cast<std::size_t>(
        std::count_if(problems.begin(), problems.end(), [](const Problem& p) { return p.inTest; }));
    if (Missing() > 0) ++errors;
    return errors == 0 && !Sound() ? 1 : errors;
}

BankCheck CheckBank(std::string_view bytes, int asked) {
    const LineEnds ends = CountLineEnds(bytes);
    BankCheck check;
    if (ends.loneLineFeeds == 0) {
        check = WalkFile(bytes, asked);
    } else {
        // Every real mistake shows at once: the lines are checked as they will
        // be once converted, and only the verdict on the file as it stands
        // comes from the bytes themselves.
        check = WalkFile(WithCarriageReturns(bytes), asked);
        check.asConverted = true;
        check.refused = WalkFile(bytes, asked).refused;
        check.problems.push_back({ProblemKind::LoneLineFeed, ends.firstLoneLine, 0, true, ends.loneLineFeeds, 0});
    }
    check.lineEnds = ends;
    // By line; the line ends come first, as the other messages depend on
    // them; on one line what concerns the whole file comes first.
    std::stable_sort(check.problems.begin(), check.problems.end(), [](const Problem& a, const Problem& b) {
        const bool aEnds = a.kind == ProblemKind::LoneLineFeed;
        const bool bEnds = b.kind == ProblemKind::LoneLineFeed;
        if (aEnds != bEnds) return aEnds;
        return a.line != b.line ? a.line < b.line : (a.question == 0 && b.question != 0);
    });
    return check;
}

}  // namespace examcheck
