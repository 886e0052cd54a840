// The question bank loader: reads vopros<N>.txt line by line through the
// shared bank reader and puts the blocks into their shuffled slots.
#include "core/question_bank.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error_numbers.h"
#include "core/error_places.h"
#include "core/file_failure_line.h"
#include "core/lesson_file_open.h"
#include "core/run_error.h"
#include "tui/console.h"

namespace exam {

QuestionBankTable QuestionBank{};

namespace {

using FileName = LessonFileName;

// The open question file and where the reader stands in it.
struct BankFile {
    int fd = -1;
    FileName name;
    QuestionBlocks blocks;
};

BankFile File;

// The failed open, read or close of the file, with the system's answer.
FileOutcome Failed(int err) { return OfFile(SystemFailure(err, Transfer::Read), File.name); }

// Back to no file open, nothing read.
void ForgetFile() {
    File.fd = -1;
    File.name.Clear();
    File.blocks.Attach(std::string_view{});
}

// Reads one line of the block; a failed read stops the program.
BlockLine ReadBlockLine() {
    if (const int err = File.blocks.Next(); err != 0) StopOnFileError(Failed(err), places::BankRead);
    return File.blocks.Kind();
}

constexpr std::string_view EndsInsideQuestion = "файл заканчивается посреди вопроса";
constexpr std::string_view EndsInsideQuestionLineFeeds =
    "файл заканчивается посреди вопроса: строки разделены только LF — так сохраняют редакторы Linux; "
    "исправьте командой exam-check --convert";

// "больше 16 строк текста", from the limit: the count is one that takes «строк».
constexpr auto TooManyLines = [] {
    tui::Text<64> words("больше ");
    words.Append(tui::Decimal(MaxTextLines));
    words.Append(" строк текста");
    return words;
}();
static_assert(MaxTextLines % 10 != 1 || MaxTextLines % 100 == 11, "«строк» after the most text lines");

// Stops the program before any question is asked: the file cannot be used as
// it stands. The line on standard error tells the teacher where to look.
[[noreturn]] void RefuseBlock(std::int16_t question, std::uint32_t line, std::string_view problem) {
    std::string message(File.name.View());
    message += ": вопрос ";
    message += tui::Decimal(question).View();
    message += ", строка ";
    message += tui::Decimal(line).View();
    message += ": ";
    message += problem;
    RunError(MalformedBank, places::BankRefused, message);
}

// Reads the question-th block of the file into `slot`.
void LoadBlock(std::int16_t question, std::int16_t slot) {
    std::size_t stored = 0;
    QuestionBank.LineCount[static_cast<std::size_t>(slot)] = LineCountFor(stored);
    for (;;) {
        const BlockLine kind = ReadBlockLine();
        // A file saved with LF line ends is one long line here, and that is
        // almost always why the question never ends: the line says so.
        if (kind == BlockLine::EndsInside)
            RefuseBlock(question, File.blocks.BlockFirstLine(),
                        File.blocks.Lines().LoneLineFeeds() == 0
                            ? EndsInsideQuestion
                            : EndsInsideQuestionLineFeeds);
        QuestionBank.QuestionText[++stored][static_cast<std::size_t>(slot)].Assign(File.blocks.Line().text);
        QuestionBank.LineCount[static_cast<std::size_t>(slot)] = LineCountFor(stored);
        if (kind == BlockLine::Terminator) return;
        if (stored == MaxBlockLines)
            RefuseBlock(question, File.blocks.Lines().LinesRead(), TooManyLines);
    }
}

void CloseIfOpen() {
    if (File.fd >= 0) ::close(File.fd);
    File.fd = -1;
}

}  // namespace

FileOutcome OpenQuestionBank(std::int16_t section) {
    CloseIfOpen();
    ForgetFile();
    ForgetLessonFiles();
    const OpenedLessonFile opened =
        OpenLessonFile(QuestionFileName(static_cast<std::size_t>(section)), LessonFile::Questions, O_RDONLY);
    File.name = opened.name;
    if (opened.fd < 0) return Failed(errno);
    File.fd = opened.fd;
    File.blocks.Attach(opened.fd);
    File.blocks.Lines().CallBeforeEachBlock(tui::BreakIfPressed);
    return {};
}

std::uint32_t QuestionBankChecksum() { return File.blocks.Lines().Checksum(); }

void LoadQuestionBank(std::int16_t count, const OrderTable& order) {
    for (std::int16_t i = 1; i <= count; ++i) LoadBlock(i, order[static_cast<std::size_t>(i)]);
}

bool IsRightAnswer(std::int16_t slot, std::int16_t answer) {
    if (slot < 1 || static_cast<std::size_t>(slot) > MaxQuestions || answer < 1 || answer > AnswerCount) return false;
    const std::int16_t stored = StoredLineCount(slot);
    if (stored < 1) return false;
    return AnswerKey(QuestionBank.QuestionText[static_cast<std::size_t>(stored)][static_cast<std::size_t>(slot)]) ==
           answer;
}

FileOutcome CloseQuestionBank() {
    const int fd = File.fd;
    File.fd = -1;
    if (::close(fd) != 0) return Failed(errno);
    return {};
}

void ResetQuestionBank() {
    CloseIfOpen();
    ForgetFile();
    ForgetLessonFiles();
    QuestionBank = {};
}

}  // namespace exam
