// The question bank loader: reads vopros<N>.txt line by line with its own
// fixed buffer and puts the blocks into their shuffled slots.
#include "testing/question_bank.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "testing/error_numbers.h"
#include "testing/error_places.h"
#include "tui/program_exit.h"

namespace exam {

QuestionBankTable QuestionBank{};

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFileMark = 0x1A;
constexpr char TerminatorMark = '#';
constexpr int NoByte = -1;

using FileName = tui::Text<16>;

// The open question file and where the reader stands in it.
struct BankFile {
    int fd = -1;
    FileName name;
    std::array<char, 4096> buffer{};
    std::size_t at = 0;      // next unread byte of the buffer
    std::size_t filled = 0;  // bytes in the buffer
    bool dataEnded = false;  // end of file or end-of-file mark reached
    std::uint32_t linesRead = 0;
};

BankFile File;
tui::Text<ReadLineLength> LineBuffer;  // the line last read
char LastFirstChar = 0;                // first character of the last non-empty line; 0 before there is one

// The next byte of the file without taking it, or NoByte at its end. A failed
// read stops the program.
int PeekByte() {
    while (File.at == File.filled) {
        const ssize_t got = ::read(File.fd, File.buffer.data(), File.buffer.size());
        if (got == 0) return NoByte;
        if (got < 0) {
            if (errno == EINTR) continue;
            tui::RunError(ErrorNumber(errno, Transfer::Read), places::BankRead);
        }
        File.at = 0;
        File.filled = static_cast<std::size_t>(got);
    }
    return static_cast<unsigned char>(File.buffer[File.at]);
}

void TakeByte() { ++File.at; }

bool IsEndOfData(int byte) { return byte == NoByte || byte == static_cast<unsigned char>(EndOfFileMark); }

// Reads one line into LineBuffer: at most 255 characters up to the next CR,
// the rest of the line skipped, a LF right after the CR taken with it. Once
// the data has ended every line is empty.
void ReadBankLine() {
    LineBuffer.Clear();
    if (File.dataEnded) return;
    if (IsEndOfData(PeekByte())) {
        File.dataEnded = true;
        return;
    }
    ++File.linesRead;
    for (;;) {
        const int byte = PeekByte();
        if (IsEndOfData(byte)) return;  // the mark stays unread; the next line finds it
        TakeByte();
        if (byte == static_cast<unsigned char>(CarriageReturn)) {
            if (PeekByte() == static_cast<unsigned char>(LineFeed)) TakeByte();
            return;
        }
        if (LineBuffer.Size() < ReadLineLength) {
            const char ch = static_cast<char>(byte);
            LineBuffer.Append(std::string_view(&ch, 1));
        }
    }
}

// A terminator begins with '#'; an empty line is one too when the last
// non-empty line read began with '#'.
bool IsTerminator(std::string_view line) {
    if (!line.empty()) return line.front() == TerminatorMark;
    return LastFirstChar == TerminatorMark;
}

void AppendNumber(tui::Text<255>& text, std::uint32_t value) {
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.Append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// Stops the program before any question is asked: the file cannot be used as
// it stands. The line on standard error tells the teacher where to look.
[[noreturn]] void RefuseBlock(std::int16_t question, std::uint32_t line, std::string_view problem) {
    tui::Text<255> message;
    message.Append(File.name);
    message.Append(": вопрос ");
    AppendNumber(message, static_cast<std::uint32_t>(question));
    message.Append(", строка ");
    AppendNumber(message, line);
    message.Append(": ");
    message.Append(problem);
    tui::RunError(MalformedBank, places::BankRefused, message);
}

// Reads the question-th block of the file into `slot`.
void LoadBlock(std::int16_t question, std::int16_t slot) {
    auto& lineCount = QuestionBank.LineCount[static_cast<std::size_t>(slot)];
    const std::uint32_t firstLine = File.linesRead + 1;
    lineCount = 1;
    for (;;) {
        ReadBankLine();
        const std::string_view line = LineBuffer;
        const bool terminator = IsTerminator(line);
        // From here on every line is empty and none can end the block.
        if (!terminator && File.dataEnded && line.empty())
            RefuseBlock(question, firstLine, "файл кончается внутри вопроса");
        QuestionBank.QuestionText[static_cast<std::size_t>(lineCount)][static_cast<std::size_t>(slot)].Assign(line);
        ++lineCount;
        if (!line.empty()) LastFirstChar = line.front();
        if (terminator) return;
        if (static_cast<std::size_t>(lineCount) > MaxBlockLines)
            RefuseBlock(question, File.linesRead, "больше 16 строк текста");
    }
}

void CloseIfOpen() {
    if (File.fd >= 0) ::close(File.fd);
    File.fd = -1;
}

}  // namespace

std::uint16_t OpenQuestionBank(std::int16_t section) {
    CloseIfOpen();
    File = BankFile{};
    LineBuffer.Clear();
    LastFirstChar = 0;
    File.name.Append("vopros");
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), section).ptr;
    File.name.Append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    File.name.Append(".txt");

    std::array<char, 17> path{};
    std::copy_n(File.name.View().begin(), File.name.Size(), path.begin());
    const int fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrorNumber(errno, Transfer::Read);
    // A directory opens for reading here; as a question file it is refused.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return ErrorNumber(err, Transfer::Read);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return AccessDenied;
    }
    File.fd = fd;
    return 0;
}

void LoadQuestionBank(std::int16_t count, const OrderTable& order) {
    for (std::int16_t i = 1; i <= count; ++i) LoadBlock(i, order[static_cast<std::size_t>(i)]);
}

bool IsRightAnswer(std::int16_t slot, std::int16_t answer) {
    if (slot < 1 || static_cast<std::size_t>(slot) > MaxQuestions || answer < 1 || answer > 5) return false;
    const std::int16_t lineCount = QuestionBank.LineCount[static_cast<std::size_t>(slot)];
    if (lineCount < 2) return false;
    const std::string_view terminator =
        QuestionBank.QuestionText[static_cast<std::size_t>(lineCount - 1)][static_cast<std::size_t>(slot)];
    return terminator.size() >= 2 && terminator[1] == static_cast<char>('0' + answer);
}

std::uint16_t CloseQuestionBank() {
    const int fd = File.fd;
    File.fd = -1;
    if (::close(fd) != 0) return ErrorNumber(errno, Transfer::Read);
    return 0;
}

void ResetQuestionBank() {
    CloseIfOpen();
    File = BankFile{};
    LineBuffer.Clear();
    LastFirstChar = 0;
    QuestionBank = {};
}

}  // namespace exam
