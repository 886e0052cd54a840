// Reading a question file line by line, telling which lines end a question
// and which answer each question's terminator makes right, and walking the
// file block by block. The program's loader, the exam-check tool and
// exam-journal's item analysis share this, so the tools see a file exactly
// as a test would.
//
// A line ends at a CR; a LF right after that CR belongs to the line end, any
// other LF is part of the line. Of a line at most 255 bytes are kept, the rest
// is skipped. A byte 0x1A is an end-of-file mark: it and everything after it
// are never read. Once the data has ended every line read is empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/checksum.h"
#include "core/limits.h"
#include "base/text.h"

namespace exam {

inline constexpr char TerminatorMark = '#';

// How a line came to its end.
enum class LineEnd : std::uint8_t {
    CarriageReturn,          // a CR alone
    CarriageReturnLineFeed,  // a CR and the LF right after it
    EndOfFile,               // the file ended
    EndOfFileMark,           // a 0x1A stopped it; the mark itself is not taken
    NoLine,                  // no line at all: the data had already ended
};

struct BankLine {
    tui::Text<ReadLineLength> text;  // the line as read: its first 255 bytes
    std::size_t length = 0;          // bytes of the whole line, its line end not counted
    std::size_t start = 0;           // offset of its first byte from the start of the data
    std::uint32_t number = 0;        // 1 for the first line of the file; 0 once the data has ended
    LineEnd end = LineEnd::NoLine;
};

class BankReader {
public:
    BankReader() = default;
    // window_ may point into block_: a copy would read the other reader's block.
    BankReader(const BankReader&) = delete;
    BankReader& operator=(const BankReader&) = delete;

    // Reads an open file descriptor from where it stands, in blocks of 4 KiB.
    void Attach(int fd);
    // Reads bytes in memory; the caller keeps them alive while reading.
    void Attach(std::string_view bytes);

    // Called before each block is read from the descriptor, until the next
    // Attach: a line can be as long as the file, and the program's break key
    // has to work while it is read.
    using BlockHook = void (*)();
    void CallBeforeEachBlock(BlockHook hook) { blockHook_ = hook; }

    // Reads the next line into Line(). Answers 0, or the errno of a failed
    // read of the descriptor (the line is then unfinished).
    int ReadLine();

    const BankLine& Line() const { return line_; }
    bool DataEnded() const { return dataEnded_; }
    // True when the data ended at an end-of-file mark rather than at the end of the file.
    bool StoppedAtMark() const { return stoppedAtMark_; }
    std::uint32_t LinesRead() const { return linesRead_; }
    // LF bytes taken so far that follow no CR: line ends of an editor that
    // saves LF alone, which the program does not take for line ends.
    std::size_t LoneLineFeeds() const { return loneLineFeeds_; }
    // Bytes taken from the data so far; after StoppedAtMark() the offset of the mark.
    std::size_t Offset() const { return taken_; }
    // The CRC-32 of the bytes taken so far (checksum.h): of the part of the
    // file the lines read so far came from.
    std::uint32_t Checksum() const { return checksum_.Value(); }

private:
    static constexpr int NoByte = -1;   // the end of the file
    static constexpr int Failed = -2;   // a read of the descriptor failed

    void Restart();
    int PeekByte();
    void TakeByte();

    int fd_ = -1;
    BlockHook blockHook_ = nullptr;
    std::string_view window_;           // bytes at hand: the block last read, or the memory
    std::size_t at_ = 0;                // next unread byte of window_
    std::size_t taken_ = 0;
    int readError_ = 0;
    bool dataEnded_ = false;
    bool stoppedAtMark_ = false;
    std::uint32_t linesRead_ = 0;
    std::size_t loneLineFeeds_ = 0;
    Crc32 checksum_;
    BankLine line_;
    std::array<char, 4096> block_{};
};

// Decides which lines end a question: a line that begins with '#', or an empty
// line when the most recent non-empty line read began with '#'. Before the
// first non-empty line of the file an empty line is a text line.
class TerminatorRule {
public:
    bool Ends(std::string_view line) const;
    // To be told of every line read, after Ends() was asked about it.
    void Note(std::string_view line);

private:
    char lastFirstChar_ = 0;  // first character of the last non-empty line; 0 before there is one
};

// The answer a digit names: 1 to AnswerCount for '1' to '5', 0 for any other character.
constexpr int AnswerOfDigit(char digit) {
    return digit >= '1' && digit < '1' + AnswerCount ? digit - '0' : 0;
}

// The right answer of a question, as its terminator line names it by its
// second character: "#3" makes 3 right, "#30" too (the rest is a note); 0
// when the line names none ("#", "#7", "# 3", an empty line).
constexpr int AnswerKey(std::string_view terminator) {
    return terminator.size() >= 2 ? AnswerOfDigit(terminator[1]) : 0;
}

// What a line read is to the question block it belongs to.
enum class BlockLine : std::uint8_t {
    Text,        // a line of the question's text
    Terminator,  // the line that ends the question; past the data, an empty line when the last block ended
    EndsInside,  // the data ended before the question's terminator: no test can read the file
};

// Reads a question file block by block as a test does: the lines of the
// reader above, each told apart by the terminator rule. Past the data every
// block is a blank question of an empty terminator alone, as long as the
// data ended after a terminator.
class QuestionBlocks {
public:
    void Attach(int fd);
    void Attach(std::string_view bytes);

    // Reads the next line: 0, or the errno of a failed read of the descriptor.
    int Next();
    // What the line last read is; Text before any line is read.
    BlockLine Kind() const { return kind_; }
    const BankLine& Line() const { return lines_.Line(); }

    // The block the line last read belongs to, from 1.
    int Block() const { return block_; }
    // The number its first line has, or would have had past the data.
    std::uint32_t BlockFirstLine() const { return blockFirstLine_; }
    // The offset of its first byte from the start of the data.
    std::size_t BlockStart() const { return blockStart_; }

    // The lines read: their counts, the checksum, where the data stopped.
    BankReader& Lines() { return lines_; }
    const BankReader& Lines() const { return lines_; }

private:
    void Restart();

    BankReader lines_;
    TerminatorRule terminators_;
    BlockLine kind_ = BlockLine::Text;
    bool blockEnded_ = true;  // the next line read begins a block
    int block_ = 0;
    std::uint32_t blockFirstLine_ = 0;
    std::size_t blockStart_ = 0;
};

}  // namespace exam
