/*
 * Turns a test status into a block of TestStatusSize bytes and back, and reads such a block from
 * an open folder. Composing appends the lines in a fixed order, takes the checksum over them, then
 * pads. Parsing walks the same order with one StatusLines cursor, so a key added, dropped or moved
 * on one side must change on the other too. Reading opens the file once and hands each attempt's
 * bytes to the parser, whose refusal is what leads to another attempt.
 */
#include "core/test_status_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <array>
#include <charconv>
#include <thread>

#include "core/checksum.h"
#include "core/limits.h"

namespace exam {

namespace {

constexpr std::string_view Heading = "exam-now 1";
constexpr std::string_view EndLine = "end";
constexpr std::string_view CheckKey = "check";

std::uint32_t ChecksumOf(std::string_view bytes) {
    Crc32 crc;
    crc.Add(bytes);
    return crc.Value();
}

void AppendLine(TestStatusBytes& bytes, std::string_view key, std::string_view value) {
    bytes.Append(key);
    bytes.Append(' ');
    // A CR or LF becomes one space, so the value keeps its length but does not read back exactly
    // as it was given.
    for (const char c : value) bytes.Append(c == '\n' || c == '\r' ? ' ' : c);
    bytes.Append('\n');
}

template <typename Number>
void AppendNumberLine(TestStatusBytes& bytes, std::string_view key, Number value) {
    AppendLine(bytes, key, tui::Decimal(value));
}

// Takes the lines of a status in order; any line not as expected fails it.
class StatusLines {
public:
    explicit StatusLines(std::string_view bytes) : rest_(bytes) {}

    // The next line, LF taken off; nothing when no LF ends it.
    std::optional<std::string_view> Line() {
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return line;
    }

    // The value of the next line when it is `key` and a space.
    std::optional<std::string_view> Value(std::string_view key) {
        // The line is used up even when its key turns out wrong, so a caller cannot try another
        // key on it.
        const auto line = Line();
        // The size test comes before the index, which would otherwise run past a line that is only
        // the key. "class " passes with an empty value, while "classes 9" fails for want of the
        // space.
        if (!line || !line->starts_with(key) || line->size() <= key.size() || (*line)[key.size()] != ' ')
            return std::nullopt;
        return line->substr(key.size() + 1);
    }

    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits that fit Number: "12x", an empty text and 40000 for an int16_t
    // all fail. The sign is tested apart because from_chars takes "-5" for signed types.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || text.front() == '-')
        return std::nullopt;
    return value;
}

template <typename Number>
bool TakeNumber(StatusLines& lines, std::string_view key, Number& value) {
    const auto text = lines.Value(key);
    const auto number = text ? WholeNumber<Number>(*text) : std::nullopt;
    if (number) value = *number;
    return number.has_value();
}

bool TakeQuestion(StatusLines& lines, TestStatus& status) {
    const auto text = lines.Value("question");
    if (!text) return false;
    const std::size_t space = text->find(' ');
    // For "3 10" the space is at 1, giving "3" and "10". A further space stays in the second part
    // and fails it as a number.
    if (space == std::string_view::npos) return false;
    const auto question = WholeNumber<std::int16_t>(text->substr(0, space));
    const auto count = WholeNumber<std::int16_t>(text->substr(space + 1));
    if (!question || !count) return false;
    status.question = *question;
    status.questionCount = *count;
    return true;
}

bool InRanges(const TestStatus& status) {
    if (status.section < 1 || status.section > SectionCount) return false;
    // The section was checked first because it is the index here.
    if (status.questionCount != SectionQuestionCount[static_cast<std::size_t>(status.section)]) return false;
    if (status.question < 1 || status.question > status.questionCount) return false;
    // No test for a negative secondsLeft is needed here: WholeNumber has already refused any minus
    // sign.
    if (status.limitSeconds <= 0 || status.secondsLeft > status.limitSeconds) return false;
    return status.startedAt > 0 && status.updatedAt >= status.startedAt;
}

// A status read while its writer replaces it is read again, a few times.
constexpr int StatusReadTries = 3;
constexpr std::chrono::milliseconds StatusReadPause{5};

// At most one byte more than a status has, so that a longer file fails.
std::optional<TestStatus> ReadOnce(int fd) {
    std::array<char, TestStatusSize + 1> bytes{};
    // Reading at offset 0 makes each attempt start from the beginning, wherever the last one
    // stopped.
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    if (n <= 0) return std::nullopt;
    return ParseTestStatus(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
}

}  // namespace

TestStatusBytes ComposeTestStatus(const TestStatus& status) {
    TestStatusBytes bytes;
    bytes.Append(Heading);
    bytes.Append('\n');
    AppendLine(bytes, "surname", status.surname);
    AppendLine(bytes, "class", status.className);
    AppendNumberLine(bytes, "section", status.section);
    AppendNumberLine(bytes, "started", status.startedAt);
    AppendNumberLine(bytes, "updated", status.updatedAt);
    // Two 16-bit numbers of at most 6 characters and a space take 13, so 16 is enough.
    tui::Text<16> question(tui::Decimal(status.question));
    question.Append(' ');
    question.Append(tui::Decimal(status.questionCount));
    AppendLine(bytes, "question", question);
    AppendNumberLine(bytes, "left", status.secondsLeft);
    AppendNumberLine(bytes, "limit", status.limitSeconds);
    // The checksum is worked out before this line is appended, so it covers everything from the
    // heading to the LF of the limit line.
    AppendNumberLine(bytes, CheckKey, ChecksumOf(bytes));
    bytes.Append(EndLine);
    bytes.Append('\n');
    while (bytes.Size() + 1 < TestStatusSize) bytes.Append(' ');
    // The spaces stop at 1023 bytes, which leaves this LF as byte 1024.
    bytes.Append('\n');
    return bytes;
}

std::optional<TestStatus> ParseTestStatus(std::string_view bytes) {
    if (bytes.size() != TestStatusSize) return std::nullopt;
    StatusLines lines(bytes);
    TestStatus status;
    if (lines.Line() != Heading) return std::nullopt;
    const auto surname = lines.Value("surname");
    const auto className = lines.Value("class");
    if (!surname || !className) return std::nullopt;
    status.surname.Assign(*surname);
    status.className.Assign(*className);
    // The chain stops at the first line that fails, leaving status partly filled; it is then never
    // returned.
    const bool whole = TakeNumber(lines, "section", status.section) && TakeNumber(lines, "started", status.startedAt) &&
                       TakeNumber(lines, "updated", status.updatedAt) && TakeQuestion(lines, status) &&
                       TakeNumber(lines, "left", status.secondsLeft) &&
                       TakeNumber(lines, "limit", status.limitSeconds);
    // What the cursor has passed so far is what the checksum covers, so this must be taken before
    // the check line is read.
    const std::size_t checked = bytes.size() - lines.Rest().size();
    std::uint32_t check = 0;
    if (!whole || !TakeNumber(lines, CheckKey, check) || check != ChecksumOf(bytes.substr(0, checked)) ||
        lines.Line() != EndLine || !InRanges(status))
        return std::nullopt;
    const std::string_view padding = lines.Rest();
    // The checksum does not cover the padding, so it is checked by itself. The empty case comes
    // first because back() needs a character.
    if (padding.empty() || padding.back() != '\n' ||
        padding.substr(0, padding.size() - 1).find_first_not_of(' ') != std::string_view::npos)
        return std::nullopt;
    return status;
}

std::optional<TestStatus> ReadTestStatusFile(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<TestStatus> status;
    struct stat info {};
    // The type is asked of the open descriptor, not the name, so the file checked is the file
    // read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        for (int attempt = 0; attempt < StatusReadTries && !status; ++attempt) {
            // The pause comes only between attempts: a file that stays unreadable costs two
            // pauses, about 10 ms.
            if (attempt > 0) std::this_thread::sleep_for(StatusReadPause);
            status = ReadOnce(fd);
        }
    ::close(fd);
    return status;
}

}  // namespace exam
