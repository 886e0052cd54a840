#include "tools/exam-journal/archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "core/journal_format.h"
#include "tools/common/files.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/report_words.h"
#include "tui/system_calls.h"

namespace examjournal {

namespace {

using tools::Descriptor;
using tools::FileErrorText;

constexpr int StatusDone = 0;
constexpr int StatusFailed = 2;

// The archive file, opened for appending: a new one (created with the
// journal's read permissions, writable by its owner only) or the day's
// existing one, which must be a plain file and not the journal itself.
struct ArchiveFile {
    int fd = -1;
    bool created = false;
    off_t sizeBefore = 0;
    bool endsInsideLine = false;  // its last byte is not a line end
    int error = 0;
    std::string problem;  // a Russian reason other than an errno
};

ArchiveFile OpenArchive(const std::string& name, const struct stat& journal) {
    ArchiveFile archive;
    constexpr int Flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const mode_t mode = (journal.st_mode & 0444) | S_IWUSR;
    archive.fd = tui::RetryInterrupted([&] { return ::open(name.c_str(), Flags | O_CREAT | O_EXCL, mode); });
    archive.created = archive.fd >= 0;
    if (archive.fd < 0 && errno == EEXIST)
        archive.fd = tui::RetryInterrupted([&] { return ::open(name.c_str(), Flags); });
    if (archive.fd < 0) {
        archive.error = errno == ELOOP ? 0 : errno;
        if (archive.error == 0) archive.problem = "это ссылка, а не файл — архив в неё не пишется";
        return archive;
    }
    struct stat info {};
    if (::fstat(archive.fd, &info) != 0) {
        archive.error = errno;
        return archive;
    }
    if (!S_ISREG(info.st_mode)) {
        archive.problem = "это не обычный файл — архив в него не пишется";
        return archive;
    }
    if (info.st_dev == journal.st_dev && info.st_ino == journal.st_ino) {
        archive.problem = "это сам журнал";
        return archive;
    }
    if (archive.created && info.st_gid != journal.st_gid) {
        // The journal's group, where the user may give it (a lab's group).
        [[maybe_unused]] const int ignored = ::fchown(archive.fd, static_cast<uid_t>(-1), journal.st_gid);
    }
    archive.sizeBefore = info.st_size;
    if (info.st_size > 0) {
        char last = '\n';
        if (tui::RetryInterrupted([&] { return ::pread(archive.fd, &last, 1, info.st_size - 1); }) != 1) {
            archive.error = errno;
            return archive;
        }
        archive.endsInsideLine = last != '\n';
    }
    return archive;
}

// Takes back what was added to the archive.
void UndoArchive(const ArchiveFile& archive, const std::string& name) {
    if (archive.created) {
        ::unlink(name.c_str());
        return;
    }
    tui::RetryInterrupted([&] { return ::ftruncate(archive.fd, archive.sizeBefore); });
    ::fsync(archive.fd);
}

int SyncFolder(const std::string& path) {
    const std::string folderName = FolderOf(path);
    const Descriptor folder(
        tui::RetryInterrupted([&] { return ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (folder.Get() < 0) return errno;
    if (::fsync(folder.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

// The journal's lines, counted before any is moved.
struct LineCount {
    std::size_t stored = 0;   // lines, empty ones not counted
    std::size_t journal = 0;  // of them journal lines
};

// Appends the journal's lines to the archive, each ended by CR LF: the lines
// as a reader sees them, without the end-of-file marks among and after them,
// which would end the archive there for a program that stops at a mark.
// Written a piece at a time, whatever the journal's size. 0, or the errno;
// `reading` tells whether reading the journal failed.
int MoveLines(const JournalFile& journal, const ArchiveFile& archive, bool& reading) {
    constexpr std::size_t Piece = 1 << 20;
    std::string moved;
    if (archive.endsInsideLine) moved += exam::JournalLineEnd;
    int error = 0;
    const auto flush = [&] {
        errno = 0;
        if (error == 0 && !tui::WriteFully(archive.fd, moved)) error = errno != 0 ? errno : ENOSPC;
        moved.clear();
    };
    const int readError = ReadJournalLines(journal, [&](const StoredLine& line) {
        moved += line.bytes;
        moved += exam::JournalLineEnd;
        if (moved.size() >= Piece) flush();
    });
    flush();
    reading = readError != 0;
    return reading ? readError : error;
}

}  // namespace

std::string ArchiveName(const std::string& journal, const std::tm& day) {
    std::array<char, 16> date{};
    std::strftime(date.data(), date.size(), "%Y-%m-%d", &day);
    const auto slash = journal.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    auto dot = journal.rfind('.');
    if (dot == std::string::npos || dot <= nameAt) dot = journal.size();
    return journal.substr(0, dot) + "-" + date.data() + journal.substr(dot);
}

int ArchiveJournal(const std::string& journal, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& file, const std::string& why) {
        err << file << ": " << why << "\n" << journal << ": журнал не изменён\n";
        return StatusFailed;
    };
    const JournalFile file = OpenJournalFile(journal, true);
    if (!file.problem.empty()) return fail(journal, file.problem);
    const struct stat& info = file.info;
    if (const int error = LockJournalFile(file, Lock::Exclusive); error != 0)
        return fail(journal, LockProblem(error, info));
    // From here on no test can append until the descriptor is closed.
    LineCount lines;
    const int readError = ReadJournalLines(file, [&](const StoredLine& line) {
        ++lines.stored;
        if (IsJournalLine(line.bytes)) ++lines.journal;
    });
    if (readError != 0) return fail(journal, "не удаётся прочитать: " + FileErrorText(readError));
    if (lines.stored == 0) {
        out << journal << ": в журнале нет строк — переносить нечего\n";
        return StatusDone;
    }
    if (lines.journal == 0)
        return fail(journal, "ни одна строка не похожа на строку журнала — это не журнал программы exam");

    std::tm day{};
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &day);
    const std::string name = ArchiveName(journal, day);
    const ArchiveFile archive = OpenArchive(name, info);
    const Descriptor archiveFile(archive.fd);
    if (archive.fd < 0 || !archive.problem.empty() || archive.error != 0) {
        if (archive.created) ::unlink(name.c_str());
        return fail(name, archive.problem.empty() ? "не удаётся открыть: " + FileErrorText(archive.error)
                                                  : archive.problem);
    }
    bool reading = false;
    int error = MoveLines(file, archive, reading);
    if (error == 0 && ::fsync(archive.fd) != 0) error = errno;
    if (error == 0 && archive.created) error = SyncFolder(name);
    if (error != 0) {
        UndoArchive(archive, name);
        if (reading) return fail(journal, "не удаётся прочитать: " + FileErrorText(error));
        return fail(name, "не удаётся записать: " + FileErrorText(error));
    }
    // The archive holds the lines on disk: now the journal is emptied in
    // place, so it stays the file the programs open, with its owner and mode.
    if (tui::RetryInterrupted([&] { return ::ftruncate(file.fd.Get(), 0); }) != 0) {
        const int truncateError = errno;
        UndoArchive(archive, name);
        return fail(journal, "не удаётся очистить: " + FileErrorText(truncateError));
    }
    const bool synced = ::fsync(file.fd.Get()) == 0;
    out << journal << ": в архив " << name << " перенесено: " << tools::Counted(lines.stored, tools::nouns::Line);
    if (lines.journal < lines.stored)
        out << " (из них не строки журнала: " << lines.stored - lines.journal << ")";
    out << ". Журнал пуст и готов к новому уроку.\n";
    if (!synced)
        err << journal << ": очистка журнала могла не дойти до диска (" << FileErrorText(errno)
            << "); строки уже в архиве\n";
    return StatusDone;
}

}  // namespace examjournal
