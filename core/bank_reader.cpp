// Line reading of question files, over a file descriptor or bytes in memory.
#include "core/bank_reader.h"

#include <unistd.h>

#include <cerrno>

#include "base/system_calls.h"

namespace exam {

namespace {

constexpr int CarriageReturn = '\r';
constexpr int LineFeed = '\n';
// Bytes are compared as 0 to 255, which keeps a byte 0xFF apart from NoByte (-1) and Failed (-2).
constexpr int Mark = static_cast<unsigned char>(EndOfFileMark);

}  // namespace

void BankReader::Attach(int fd) {
    Restart();
    fd_ = fd;
}

void BankReader::Attach(std::string_view bytes) {
    // Restart leaves fd_ at -1, which makes PeekByte report the end once these bytes are used up.
    Restart();
    window_ = bytes;
}

void BankReader::Restart() {
    fd_ = -1;
    // The hook goes too, so CallBeforeEachBlock has to be called after Attach.
    blockHook_ = nullptr;
    window_ = {};
    at_ = 0;
    taken_ = 0;
    readError_ = 0;
    dataEnded_ = false;
    stoppedAtMark_ = false;
    linesRead_ = 0;
    loneLineFeeds_ = 0;
    checksum_ = Crc32{};
    line_ = BankLine{};
}

// The next byte without taking it: NoByte at the end of the file, Failed when
// the descriptor could not be read (errno kept in readError_).
int BankReader::PeekByte() {
    // Refills only when the window is used up. At the end or on a failure the window stays used
    // up, so a later peek reads the descriptor again.
    while (at_ == window_.size()) {
        if (fd_ < 0) return NoByte;
        if (blockHook_) blockHook_();
        const ssize_t got = tui::RetryInterrupted([&] { return ::read(fd_, block_.data(), block_.size()); });
        if (got == 0) return NoByte;
        if (got < 0) {
            readError_ = errno;
            return Failed;
        }
        window_ = std::string_view(block_.data(), static_cast<std::size_t>(got));
        at_ = 0;
    }
    return static_cast<unsigned char>(window_[at_]);
}

// Needs a byte that PeekByte has just found. Every byte is taken here, which keeps the checksum
// and the offset covering the same bytes.
void BankReader::TakeByte() {
    checksum_.Add(static_cast<unsigned char>(window_[at_]));
    ++at_;
    ++taken_;
}

int BankReader::ReadLine() {
    line_.text.Clear();
    line_.length = 0;
    line_.start = taken_;
    line_.number = 0;
    line_.end = LineEnd::NoLine;
    if (dataEnded_) return 0;
    const int first = PeekByte();
    if (first == Failed) return readError_;
    if (first == NoByte || first == Mark) {
        dataEnded_ = true;
        stoppedAtMark_ = first == Mark;
        return 0;
    }
    // Counted once a first byte exists, so a line holding only a CR has a number too.
    line_.number = ++linesRead_;
    for (;;) {
        const int byte = PeekByte();
        // A failure here leaves the part read so far in line_, with its end still NoLine.
        if (byte == Failed) return readError_;
        // The mark stays unread: the next line finds it and ends the data.
        if (byte == NoByte || byte == Mark) {
            line_.end = byte == Mark ? LineEnd::EndOfFileMark : LineEnd::EndOfFile;
            return 0;
        }
        TakeByte();
        if (byte == CarriageReturn) {
            // The CR may be the last byte of a block; the peek then fetches the next one, so a CR
            // LF pair split across blocks is still one line end.
            const int next = PeekByte();
            if (next == Failed) return readError_;
            line_.end = LineEnd::CarriageReturn;
            if (next == LineFeed) {
                TakeByte();
                line_.end = LineEnd::CarriageReturnLineFeed;
            }
            return 0;
        }
        if (byte == LineFeed) ++loneLineFeeds_;
        if (line_.text.Size() < ReadLineLength) {
            const char ch = static_cast<char>(byte);
            line_.text.Append(std::string_view(&ch, 1));
        }
        // Counts past the bytes kept: a line of 300 bytes has length 300 but 255 bytes of text.
        ++line_.length;
    }
}

bool TerminatorRule::Ends(std::string_view line) const {
    if (!line.empty()) return line.front() == TerminatorMark;
    return lastFirstChar_ == TerminatorMark;
}

void TerminatorRule::Note(std::string_view line) {
    // Empty lines leave the character as it is, so after a '#' line every empty line in a row ends
    // a question, until a line of text comes.
    if (!line.empty()) lastFirstChar_ = line.front();
}

void QuestionBlocks::Attach(int fd) {
    Restart();
    lines_.Attach(fd);
}

void QuestionBlocks::Attach(std::string_view bytes) {
    Restart();
    lines_.Attach(bytes);
}

void QuestionBlocks::Restart() {
    terminators_ = TerminatorRule{};
    kind_ = BlockLine::Text;
    blockEnded_ = true;
    block_ = 0;
    blockFirstLine_ = 0;
    blockStart_ = 0;
}

int QuestionBlocks::Next() {
    if (blockEnded_) {
        ++block_;
        blockFirstLine_ = lines_.LinesRead() + 1;
        blockStart_ = lines_.Offset();
        blockEnded_ = false;
    }
    if (const int err = lines_.ReadLine(); err != 0) return err;
    const std::string_view line = lines_.Line().text;
    const bool terminator = terminators_.Ends(line);
    terminators_.Note(line);
    // Once the data has ended every line is empty, and none can end the
    // block unless the last line with text was a terminator.
    kind_ = terminator ? BlockLine::Terminator
                       : (lines_.DataEnded() ? BlockLine::EndsInside : BlockLine::Text);
    blockEnded_ = terminator;
    return 0;
}

}  // namespace exam
