/*
 * Finds, opens, locks and reads a journal or answers record, and words the failures for the user.
 * JournalPath and RecordPath turn a folder into a file in it, and OpenJournalFile gives a
 * descriptor with its file data, or a problem text. Locking and reading then use that descriptor,
 * not the name, so they concern the same file even if the name comes to stand for another. The
 * readers take no lock themselves: a caller that needs a steady view calls LockJournalFile first
 * and passes its error to LockProblem.
 */
#include "tools/exam-journal/journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>
#include <optional>
#include <thread>

#include "core/journal_format.h"
#include "core/lesson_name_match.h"
#include "tools/common/installed_group.h"
#include "core/shell_word.h"
#include "tools/common/files.h"
#include "tools/exam-journal/journal_record.h"
#include "tools/exam-journal/lock_holders.h"
#include "base/system_calls.h"

namespace examjournal {

std::string LessonFileIn(const std::string& folder, std::string_view name) {
    // The file the program takes: BALL.TXT from a DOS disk when there is no ball.txt.
    const std::string taken(exam::TakenName(exam::MatchLessonName(folder.c_str(), name), name));
    return tools::InFolder(folder, taken);
}

namespace {

// A symbolic link to a folder counts as a folder. A name that cannot be looked up does not, so it
// is kept as a file name and the failure shows on opening.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string JournalPath(const std::string& given) {
    return IsFolder(given) ? LessonFileIn(given, exam::JournalName) : given;
}

std::string RecordPath(const std::string& given) {
    if (IsFolder(given)) return LessonFileIn(given, exam::AnswersName);
    const std::string record = RecordOfJournal(given);
    return record.empty() ? given : record;
}

namespace {

// The teacher of a lesson owns its journal or the folder it stands in
// (exam-lesson made them); anyone else, a student, is no teacher.
bool OwnLesson(const std::string& name, const struct stat& journal) {
    if (journal.st_uid == ::getuid()) return true;
    const std::string folder = tools::FolderOf(name);
    struct stat place {};
    return ::stat(folder.c_str(), &place) == 0 && place.st_uid == ::getuid();
}

// A protected lesson's journal and answers record are the lab group's: its
// teacher, outside the group, is told how to get in; a student is plainly
// refused.
std::string OpenFailure(const std::string& name, int error) {
    std::string problem = "не удаётся открыть: " + tools::FileErrorText(error);
    struct stat info {};
    const std::optional<gid_t> lab = tools::InstalledLabGroup();
    // Looking up a file needs no right to read it, so its group can be learnt even after opening
    // was refused. Any other error, or another group, gets the plain reason only.
    if ((error != EACCES && error != EPERM) || !lab || ::stat(name.c_str(), &info) != 0 || info.st_gid != *lab)
        return problem;
    const std::string group = tools::GroupName(*lab);
    const bool record = IsRecordName(name);
    problem += std::string(record ? "; это запись ответов" : "; это журнал") + " защищённого урока (группа " + group +
               (record ? "), её" : "), его") + " читают только учителя из этой группы";
    if (!OwnLesson(name, info)) return problem;
    return problem + ": " + tools::JoinLabGroupAdvice(group);
}

}  // namespace

JournalFile OpenJournalFile(const std::string& name, bool forArchive) {
    JournalFile file;
    // For the archive, appending: the merge of pending results writes through it.
    const int access = forArchive ? O_RDWR | O_APPEND : O_RDONLY;
    // O_CLOEXEC keeps the descriptor, and with it the lock, from programs started later; O_NOCTTY
    // keeps a terminal given by name from becoming the controlling one.
    file.fd = tools::Descriptor(
        tui::RetryInterrupted([&] { return ::open(name.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }));
    // Serves a failure of either call; errno is handed over at once, before another call can
    // change it.
    if (file.fd.Get() < 0 || ::fstat(file.fd.Get(), &file.info) != 0) {
        file.problem = OpenFailure(name, errno);
        return file;
    }
    // A folder opens for reading without an error, so EISDIR is supplied by hand. In these
    // refusals the descriptor stays open: `problem` tells whether the file may be used, not `fd`.
    if (S_ISDIR(file.info.st_mode))
        file.problem = "не удаётся открыть: " + tools::FileErrorText(EISDIR);
    else if (!S_ISREG(file.info.st_mode))
        file.problem = tools::NotRegularFileText() +
                       (forArchive ? " — перенести его строки в архив нельзя" : " — отчёт по нему не составить");
    else if (!forArchive && static_cast<std::uintmax_t>(file.info.st_size) > tools::LargestJournal)
        file.problem = "файл больше " + std::to_string(tools::LargestJournal / (1024 * 1024)) +
                       " МБ — отчёт по нему не составить; перенесите его строки в архив: exam-journal --archive " +
                       name;
    return file;
}

int LockJournalFile(const JournalFile& file, Lock lock) {
    const int operation = (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    // A steady clock, so that setting the system time neither shortens nor lengthens the wait.
    const auto giveUp = std::chrono::steady_clock::now() + ReportLockWait;
    for (;;) {
        if (::flock(file.fd.Get(), operation) == 0) return 0;
        // A lock held elsewhere and an interrupting signal both lead to another try; any other
        // error would not pass with waiting.
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        // Checked after a try, so at least one is made. With 3000 ms of patience and 10 ms pauses
        // there are at most about 300.
        if (std::chrono::steady_clock::now() >= giveUp) return EWOULDBLOCK;
        std::this_thread::sleep_for(LockRetry);
    }
}

tools::FileError ReadJournalFile(const JournalFile& file, std::string& bytes) {
    bytes.clear();
    // Rewinds first, so the result does not depend on what was read through this descriptor
    // before.
    if (::lseek(file.fd.Get(), 0, SEEK_SET) != 0) return errno;
    const tools::FileError error = tools::ReadToEnd(file.fd.Get(), bytes);
    if (!error && bytes.size() > tools::LargestJournal) return EFBIG;
    return error;
}

// The lines given to `each` are views into `pending`, which is changed after every piece, so they
// must be copied to be kept. When a read fails, the lines of earlier pieces have already been
// passed on.
int ReadJournalLines(const JournalFile& file, const std::function<void(const StoredLine&)>& each) {
    if (::lseek(file.fd.Get(), 0, SEEK_SET) != 0) return errno;
    constexpr std::size_t Piece = 1 << 20;
    std::string pending;          // whole lines read, and the start of the next
    std::size_t wholeLines = 0;   // bytes of pending up to the last line end
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t got = tui::RetryInterrupted([&] { return ::read(file.fd.Get(), block.data(), block.size()); });
        if (got < 0) return errno;
        if (got == 0) {
            // Only here may a line without an end be passed on; earlier it could be half of a line
            // whose rest is still to be read.
            ForEachStoredLine(pending, each);  // the rest, ended or not
            return 0;
        }
        const std::string_view read(block.data(), static_cast<std::size_t>(got));
        // Only the new bytes are searched. With 100 bytes pending and the last line end at 49 in
        // the block, the whole lines take 150. A block without a line end leaves the earlier value
        // standing.
        if (const std::size_t end = read.rfind('\n'); end != std::string_view::npos)
            wholeLines = pending.size() + end + 1;
        pending += read;
        // Gathers about 1 MiB of whole lines, some sixteen full reads, before moving the remainder
        // to the front; a longer line simply makes `pending` grow.
        if (wholeLines < Piece) continue;
        ForEachStoredLine(std::string_view(pending).substr(0, wholeLines), each);
        pending.erase(0, wholeLines);
        wholeLines = 0;
    }
}

// `error` is a nonzero result of LockJournalFile; `journal` identifies the file whose holders are
// sought.
std::string LockProblem(int error, const struct stat& journal) {
    if (error != EWOULDBLOCK) return "не удаётся заблокировать: " + tools::FileErrorText(error);
    const std::string wait = std::to_string(ReportLockWait.count() / 1000);
    // Looked up only after the wait has ended, so the list can be empty if the holder has just let
    // go; the message then names no program.
    const std::vector<LockHolder> holders = LockHolders(journal);
    if (holders.empty()) return "журнал занят: его держит другая программа дольше " + wait + " с; подождите и повторите";
    std::string problem = "журнал занят: его держит " + HoldersText(holders) + " дольше " + wait + " с; подождите и повторите";
    // One stopped holder among several is enough for the advice, since waiting alone will not free
    // its lock.
    if (std::ranges::any_of(holders, &LockHolder::stopped))
        problem += "; остановленная программа держит журнал, пока её не продолжат (kill -CONT с номером процесса, "
                   "от имени её владельца) или не завершат";
    return problem;
}

}  // namespace examjournal
