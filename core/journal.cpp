#include "core/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "core/error_numbers.h"
#include "core/lab_group.h"
#include "core/lesson_names.h"
#include "core/limits.h"
#include "tui/program_exit.h"
#include "tui/cp866.h"
#include "tui/text.h"

namespace exam {

namespace {

constexpr off_t MarkWindow = 128;  // the mark is looked for among the last bytes only

constexpr std::size_t SurnameWidth = 20;
constexpr std::size_t ClassWidth = 5;
constexpr std::size_t CorrectWidth = 3;
constexpr auto ClassGap = tui::Cp866("   ");
constexpr auto SectionLabel = tui::Cp866("  тема: ");
constexpr auto CorrectLabel = tui::Cp866("  правильно ");
constexpr auto GradeLabel = tui::Cp866(" ,,балл: ");
constexpr std::string_view LineEnd = "\r\n";
constexpr std::size_t NumberLength = 6;  // "-32768"

// The longest line there can be, so that nothing of it is ever cut.
constexpr std::size_t LongestLine = decltype(CandidateRecord::surname)::MaxSize() + ClassGap.size() +
                                    decltype(CandidateRecord::className)::MaxSize() + SectionLabel.size() +
                                    NumberLength + CorrectLabel.size() + NumberLength + GradeLabel.size() +
                                    NumberLength + LineEnd.size();
using JournalLine = tui::Text<LongestLine>;

int JournalFd = -1;
JournalLine Line;

using NumberText = tui::Text<NumberLength>;

NumberText Decimal(std::int16_t value) {
    std::array<char, NumberLength> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return NumberText(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// Spaces on the left up to `width`; a longer text is written whole.
void AppendRightAligned(std::string_view text, std::size_t width) {
    for (std::size_t n = text.size(); n < width; ++n) Line.Append(" ");
    Line.Append(text);
}

// Errors of the platform, retried when a signal merely interrupted the call.
template <typename Call>
auto Retry(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// Holds the journal's advisory lock for the lifetime of the object.
class JournalLock {
public:
    explicit JournalLock(int fd) : fd_(fd), held_(Retry([fd] { return ::flock(fd, LOCK_EX); }) == 0) {}
    ~JournalLock() {
        if (held_) ::flock(fd_, LOCK_UN);
    }
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_;
};

// Cuts the file at the first end-of-file mark among its last 128 bytes.
std::uint16_t CutEndOfFileMark(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return ErrorNumber(errno, Transfer::Read);
    const off_t from = std::max<off_t>(0, info.st_size - MarkWindow);
    std::array<char, MarkWindow> tail{};
    const ssize_t got = Retry([&] { return ::pread(fd, tail.data(), static_cast<std::size_t>(info.st_size - from), from); });
    if (got < 0) return ErrorNumber(errno, Transfer::Read);
    const auto end = tail.begin() + got;
    const auto mark = std::find(tail.begin(), end, EndOfFileMark);
    if (mark == end) return 0;
    if (Retry([&] { return ::ftruncate(fd, from + (mark - tail.begin())); }) != 0)
        return ErrorNumber(errno, Transfer::Write);
    return 0;
}

}  // namespace

std::uint16_t OpenJournal() {
    ResetJournal();
    const LessonFileName name = FindLessonFile(JournalName);
    std::array<char, LessonFileName::MaxSize() + 1> path{};
    std::copy_n(name.View().begin(), name.Size(), path.begin());
    const int fd = OpenWithLabGroup(path.data(), O_RDWR | O_APPEND);
    if (fd < 0) return ErrorNumber(errno, Transfer::Write);
    JournalFd = fd;
    // A journal a student could have made or could change is no journal of
    // the lesson; the reason goes to standard error with the report.
    if (const std::string_view refusal = LabFileRefusal(fd, name); !refusal.empty()) {
        tui::NoteOnLeaving(refusal);
        return AccessDenied;
    }
    // Under the lock, so that the cut never meets another test's append.
    const JournalLock lock(fd);
    if (!lock.Held()) return ErrorNumber(errno, Transfer::Write);
    return CutEndOfFileMark(fd);
}

std::uint16_t WriteJournalHead(const CandidateRecord& candidate, std::int16_t section) {
    Line.Clear();
    AppendRightAligned(candidate.surname, SurnameWidth);
    Line.Append(ClassGap);
    AppendRightAligned(candidate.className, ClassWidth);
    Line.Append(SectionLabel);
    Line.Append(Decimal(section));
    return 0;
}

std::uint16_t WriteJournalTail(std::int16_t correct, std::int16_t grade) {
    Line.Append(CorrectLabel);
    AppendRightAligned(Decimal(correct), CorrectWidth);
    Line.Append(GradeLabel);
    Line.Append(Decimal(grade));
    Line.Append(LineEnd);

    const JournalLock lock(JournalFd);
    if (!lock.Held()) return ErrorNumber(errno, Transfer::Write);
    struct stat info {};
    if (::fstat(JournalFd, &info) != 0) return ErrorNumber(errno, Transfer::Write);
    const std::string_view whole = Line;
    const ssize_t written = Retry([&] { return ::write(JournalFd, whole.data(), whole.size()); });
    if (written == static_cast<ssize_t>(whole.size())) return 0;
    const int err = errno;
    // No part of a line may stay behind: back to the length before the write.
    if (written > 0) Retry([&] { return ::ftruncate(JournalFd, info.st_size); });
    return written < 0 ? ErrorNumber(err, Transfer::Write) : DiskFull;
}

std::uint16_t CloseJournal() {
    const int fd = JournalFd;
    JournalFd = -1;
    // A journal that cannot be synchronised (a device such as /dev/null) has
    // taken its line all the same: only real failures count.
    if (Retry([fd] { return ::fsync(fd); }) != 0 && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        return ErrorNumber(err, Transfer::Write);
    }
    if (::close(fd) != 0) return ErrorNumber(errno, Transfer::Write);
    return 0;
}

void ResetJournal() {
    if (JournalFd >= 0) ::close(JournalFd);
    JournalFd = -1;
    Line.Clear();
}

}  // namespace exam
