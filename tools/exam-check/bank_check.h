// Checking one question file: reads it with the program's own reader and
// terminator rule and finds what would go wrong in a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/exam-check/encoding.h"

namespace examcheck {

enum class ProblemKind {
    EmptyFile,              // no data at all: the program refuses the file
    TooManyTextLines,       // a 17th text line: refused
    EndsInsideQuestion,     // the data ends before the question's terminator: refused
    NoAnswerDigit,          // the terminator is '#' alone: no answer is right
    AnswerDigitOutOfRange,  // the terminator's second character is not 1 to 5
    SpaceBeforeAnswerDigit, // "# 1": a space where the digit belongs, the digit after it
    AnswerNumberTooLong,    // "#10": the program takes the first digit, 1, and the rest for a note
    TooManyOptions,         // an option numbered 6) or higher: no button chooses it
    TwoOptionLists,         // options numbered from 1) again: two questions run together
    BlankQuestion,          // an empty line right after a terminator is a question of its own
    QuestionWithoutText,    // a terminator right after a terminator: an empty panel
    PastThePanel,           // 69 or 70 characters: the end covers the frame
    CutWhenStored,          // over 70 characters: the rest is lost
    RestSkipped,            // over 255 characters: the rest is not even read
    DataAfterEndMark,       // bytes after a 0x1A are never read
    ByteOrderMark,          // a UTF-8 byte-order mark starts the first line
    LoneLineFeed,           // LF without CR is no line end for the program; the rest is checked as converted
    ControlCharacter,       // a tab, backspace, bell or other control byte in a text line
    WrongEncoding,          // the file is UTF-8 or Windows-1251, not code page 866
};

struct Problem {
    ProblemKind kind;
    std::uint32_t line = 0;  // line of the file, from 1
    int question = 0;        // the question of the file it is in, from 1; 0 for the file as a whole
    bool inTest = true;      // a test meets it; false when the test never reads that part
    // Characters of the line, bytes after the mark, lone LFs, a control
    // byte's code, the digit after the space before it, the number after a
    // '#' or the highest option's, the last option line of the first list.
    std::size_t amount = 0;
    char answer = 0;         // the terminator's second character
};

// How the lines of a file end, before any end-of-file mark.
struct LineEnds {
    std::size_t all = 0;              // line ends of every kind: CR LF, CR, LF
    std::size_t loneLineFeeds = 0;    // LF without a CR before it
    std::uint32_t firstLoneLine = 0;  // the first line that ends in one, from 1; 0 for none
};

LineEnds CountLineEnds(std::string_view bytes);

struct BankCheck {
    std::vector<Problem> problems;
    Encoding encoding = Encoding::Cp866;
    LineEnds lineEnds;
    // The file has line ends of LF alone: the program sees its lines run
    // together, and everything but the line ends is checked in the file as
    // `exam-check --convert` would write it, with an editor's line numbers.
    bool asConverted = false;
    int questions = 0;     // complete questions in the file, empty ones included (as converted)
    int asked = 0;         // questions a test asks of the file
    bool refused = false;  // the program would refuse the file as it stands (error 120)
    bool refusedAsConverted = false;  // and still after the line ends are converted

    // Questions a test asks that the file does not have: they are shown blank.
    int Missing() const { return questions < asked && !refusedAsConverted ? asked - questions : 0; }
    bool LineFeedsOnly() const { return lineEnds.loneLineFeeds > 0 && lineEnds.loneLineFeeds == lineEnds.all; }
    // Nothing would misbehave in a test.
    bool Sound() const;
    // What a test meets, each counted once: a problem of the part it reads,
    // the missing questions; at least one when the file is not sound.
    std::size_t Errors() const;
};

// Checks a question file's bytes for a test of `asked` questions.
BankCheck CheckBank(std::string_view bytes, int asked);

}  // namespace examcheck
