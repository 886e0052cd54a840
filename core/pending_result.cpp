// A committed result: its shape, reading it, and listing the committed files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/journal_format.h"
#include "core/pending.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

bool Digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The head of a journal line (fields 1 to 5): what is before its tail,
// read from the end, since a surname may hold any words; empty when the
// line (without its line end) has no tail of the journal's form.
std::string_view HeadOfJournalLine(std::string_view line) {
    // The last grade label counts, with nothing but digits from it to the line's end, so a like
    // word in the surname does no harm.
    const std::size_t grade = line.rfind(JournalGradeLabel.view());
    if (grade == std::string_view::npos || !Digits(line.substr(grade + JournalGradeLabel.size()))) return {};
    const std::size_t correct = line.rfind(JournalCorrectLabel.view(), grade);
    if (correct == std::string_view::npos) return {};
    std::string_view count = line.substr(correct + JournalCorrectLabel.size(), grade - correct - JournalCorrectLabel.size());
    // Padding is dropped, "  7" becoming "7". With spaces alone the search gives npos, min makes
    // it the whole size, and Digits refuses the empty rest.
    count.remove_prefix(std::min(count.find_first_not_of(' '), count.size()));
    if (!Digits(count)) return {};
    const std::string_view head = line.substr(0, correct);
    const std::size_t section = head.rfind(JournalSectionLabel.view());
    if (section == std::string_view::npos || !Digits(head.substr(section + JournalSectionLabel.size()))) return {};
    return head;
}

}  // namespace

// Returns an empty view when the bytes hold, otherwise the reason. The result is written only
// after the last check, so a refusal leaves its lines as they were.
std::string_view CheckPendingBytes(std::string_view bytes, PendingResult& result) {
    if (bytes.size() > LargestPendingFile) return "файл больше двух строк результата";
    std::array<std::string_view, 2> lines{};
    std::size_t count = 0;
    for (std::string_view rest = bytes; !rest.empty(); ++count) {
        const std::size_t end = rest.find(JournalLineEnd);
        if (end == std::string_view::npos) return "строка без конца строки (CR LF)";
        // Tested before the store, since a third line would land past the array.
        if (count == lines.size()) return "больше двух строк";
        lines[count] = rest.substr(0, end);
        rest.remove_prefix(end + JournalLineEnd.size());
    }
    if (count == 0) return "файл пуст";
    // The lines were cut at CR LF pairs, so a CR or LF left inside stands alone: "a\nb\r\n"
    // arrives as one line and is refused.
    for (std::size_t i = 0; i < count; ++i)
        if (lines[i].find_first_of("\r\n") != std::string_view::npos) return "одиночный CR или LF внутри строки";
    const std::string_view head = HeadOfJournalLine(lines[0]);
    if (head.empty()) return "первая строка не строка журнала";
    if (count == 2 && lines[1].find(head) == std::string_view::npos)
        return "вторая строка не строка ответов того же теста";
    result.journalLine.assign(lines[0]).append(JournalLineEnd);
    result.answersLine.clear();
    if (count == 2) result.answersLine.assign(lines[1]).append(JournalLineEnd);
    return {};
}

PendingReadOutcome ReadPendingResult(int pendingFolder, std::string_view name, PendingResult& result) {
    const std::string path(name);
    // O_NOFOLLOW turns a symbolic link into ELOOP, and O_NONBLOCK keeps the open of a FIFO from
    // waiting for a writer; the S_ISREG test then refuses it.
    const int fd = RetryInterrupted(
        [&] { return ::openat(pendingFolder, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) {
        if (errno == ENOENT) return {PendingRead::Gone, 0, {}};
        if (errno == ELOOP) return {PendingRead::Damaged, 0, "ссылка, а не файл"};
        return {PendingRead::Failed, errno, {}};
    }
    struct stat info {};
    PendingReadOutcome outcome{PendingRead::Whole, 0, {}};
    // One byte over the limit: a longer file fills the buffer and CheckPendingBytes refuses it by
    // size, instead of seeing it cut to a length that might pass.
    std::array<char, LargestPendingFile + 1> buffer{};
    std::size_t got = 0;
    if (::fstat(fd, &info) != 0) {
        outcome = {PendingRead::Failed, errno, {}};
    } else if (!S_ISREG(info.st_mode)) {
        outcome = {PendingRead::Damaged, 0, "не обычный файл"};
    } else {
        while (got < buffer.size()) {
            const ssize_t n = RetryInterrupted([&] { return ::read(fd, buffer.data() + got, buffer.size() - got); });
            if (n < 0) {
                outcome = {PendingRead::Failed, errno, {}};
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (outcome.kind != PendingRead::Whole) return outcome;
    // Set before the check, so after Damaged the name may stand beside old lines: the result
    // counts only with Whole.
    result.name = path;
    if (const std::string_view why = CheckPendingBytes(std::string_view(buffer.data(), got), result); !why.empty())
        return {PendingRead::Damaged, 0, why};
    return outcome;
}

int ListCommitted(int pendingFolder, std::vector<std::string>& names) {
    names.clear();
    // Opening "." gives a descriptor with its own read position, so each listing starts at the
    // beginning and closedir leaves pendingFolder open.
    const int fd = RetryInterrupted([&] { return ::openat(pendingFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return errno;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // zeroed before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (!CommittedId(entry->d_name).empty()) names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(folder);
    // ReadPendingView finds names by binary search and needs this order. After a read error the
    // names found so far stay in the list.
    std::sort(names.begin(), names.end());
    return err;
}

}  // namespace exam
