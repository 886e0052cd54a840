#include "tools/exam-journal/archive.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/journal_format.h"
#include "core/pending.h"
#include "tools/common/files.h"
#include "tools/common/lesson_results.h"
#include "tools/common/new_file.h"
#include "tools/common/plural.h"
#include "core/shell_word.h"
#include "core/lesson_name_match.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/commands.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/journal_record.h"
#include "tools/exam-journal/lock_holders.h"
#include "tools/exam-journal/pending_leftovers.h"
#include "tools/exam-journal/report_words.h"
#include "base/file_id.h"
#include "base/system_calls.h"

namespace examjournal {

namespace {

using tools::Descriptor;
using tools::FileErrorText;

// The archive file, opened for appending: a new one, closed to students as
// every file a tool makes (0640 of the lab group in a protected lesson,
// 0600 elsewhere), or the day's existing one, which must be a plain file of
// the user's and not the journal itself, and is closed the same way.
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
    constexpr int Flags = O_RDWR | O_APPEND | O_NONBLOCK;
    const tools::FileRights closed = tools::ClosedRights(AT_FDCWD, name);
    archive.fd = tools::CreateClosedFile(AT_FDCWD, name, closed, Flags);
    archive.created = archive.fd >= 0;
    if (archive.fd < 0 && errno == EEXIST)
        archive.fd = tui::RetryInterrupted([&] { return ::open(name.c_str(), Flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY); });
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
        archive.problem = tools::NotRegularFileText() + " — архив в него не пишется";
        return archive;
    }
    if (tui::SameFile(info, journal)) {
        archive.problem = "это сам журнал";
        return archive;
    }
    if (!archive.created && info.st_uid != ::geteuid()) {
        archive.problem = tools::OtherUsersFileText(info.st_uid, "архив");
        return archive;
    }
    // The day's archive made open to others (by hand, or by an older exam-journal) is closed before a line goes in.
    if (!archive.created && (info.st_mode & 07777 & ~closed.mode) != 0 &&
        ((closed.group && ::fchown(archive.fd, static_cast<uid_t>(-1), *closed.group) != 0) ||
         ::fchmod(archive.fd, closed.mode) != 0)) {
        archive.error = errno;
        return archive;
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

// What the archive has done so far, taken back in the reverse order unless
// it went through: each step that changed something says how to undo it,
// and a failure (or any way out before Commit) undoes them all.
class Rollback {
public:
    Rollback() = default;
    Rollback(const Rollback&) = delete;
    Rollback& operator=(const Rollback&) = delete;
    ~Rollback() { Undo(); }

    // The step just done, and how it is taken back.
    void Done(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
    // The archive went through: nothing is taken back.
    void Commit() { steps_.clear(); }
    // Takes back every step done so far, the last first (once).
    void Undo() {
        while (!steps_.empty()) {
            const std::function<void()> undo = std::move(steps_.back());
            steps_.pop_back();
            undo();
        }
    }

private:
    std::vector<std::function<void()>> steps_;
};

// The day the archive is made, for its name.
std::tm Today() {
    std::tm day{};
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &day);
    return day;
}

// 0, or why the file's bytes may not have reached the disk.
int SyncError(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// Whether the open file has the append-only attribute (chattr +a, which
// only an administrator can take off): lines can be added to it, but it
// cannot be emptied.
bool AppendOnly(int fd) {
    struct stat info {};
    int flags = 0;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & FS_APPEND_FL) != 0;
}

bool AppendOnly(const std::string& name) {
    const Descriptor file(tui::RetryInterrupted(
        [&] { return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW); }));
    return file.Get() >= 0 && AppendOnly(file.Get());
}

std::string AppendOnlyProblem(const std::string& name) {
    return "у файла есть атрибут «только дописывание» (chattr +a), и очистить его после переноса нельзя — "
           "попросите администратора снять атрибут командой «chattr -a " +
           exam::ShellWord(name) + "» и повторите перенос";
}

// Why the file could not be emptied: its attribute, or the system's answer.
std::string EmptyingProblem(int fd, const std::string& name, int error) {
    return "не удаётся очистить: " + (AppendOnly(fd) ? AppendOnlyProblem(name) : FileErrorText(error));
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

// Where the lines come from: the journal's file a piece at a time, or the
// bytes of a view read whole. Calls `each` for every line; 0, or the errno.
using LineSource = std::function<int(const std::function<void(const StoredLine&)>& each)>;

LineSource FromFile(const JournalFile& journal) {
    return [&journal](const std::function<void(const StoredLine&)>& each) { return ReadJournalLines(journal, each); };
}

LineSource FromBytes(std::string_view bytes) {
    return [bytes](const std::function<void(const StoredLine&)>& each) {
        ForEachStoredLine(bytes, each);
        return 0;
    };
}

// Appends the journal's lines to the archive, each ended by CR LF: the lines
// as a reader sees them, without the end-of-file marks among and after them,
// which would end the archive there for a program that stops at a mark.
// Written a piece at a time, whatever the journal's size. 0, or the errno;
// `reading` tells whether reading the journal failed.
int MoveLines(const LineSource& source, const ArchiveFile& archive, bool& reading) {
    constexpr std::size_t Piece = 1 << 20;
    std::string moved;
    if (archive.endsInsideLine) moved += exam::JournalLineEnd;
    int error = 0;
    const auto flush = [&] {
        errno = 0;
        if (error == 0 && !tui::WriteFully(archive.fd, moved)) error = errno != 0 ? errno : ENOSPC;
        moved.clear();
    };
    const int readError = source([&](const StoredLine& line) {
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
    const std::size_t nameAt = journal.size() - tools::BaseName(journal).size();
    auto dot = journal.rfind('.');
    if (dot == std::string::npos || dot <= nameAt) dot = journal.size();
    return journal.substr(0, dot) + "-" + date.data() + journal.substr(dot);
}

namespace {

// One file to move, the journal or the answers record beside it: opened and
// locked for the whole move, its lines counted, its archive of the day.
struct Moved {
    std::string name;
    JournalFile file;
    LineCount lines;
    std::string archiveName;
    ArchiveFile archive;
    std::optional<Descriptor> archiveFile;  // closes the archive
    std::optional<std::string> view;        // the lines to move when they are not the file's own
    bool keptInArchive = false;             // emptied, and its lines could not be put back: its archive stays
};

// Opens `moved.name` for the archive; empty, or a Russian reason.
std::string OpenMoved(Moved& moved) {
    // Told before anything else: such a file cannot even be opened for the
    // emptying, and no one but an administrator can change that.
    if (AppendOnly(moved.name)) return AppendOnlyProblem(moved.name);
    moved.file = OpenJournalFile(moved.name, true);
    return moved.file.problem;
}

// Counts the lines to move; empty, or a Russian reason.
std::string CountLines(Moved& moved, bool (*isLine)(std::string_view)) {
    moved.lines = {};
    const LineSource source = moved.view ? FromBytes(*moved.view) : FromFile(moved.file);
    const int readError = source([&](const StoredLine& line) {
        ++moved.lines.stored;
        if (isLine(line.bytes)) ++moved.lines.journal;
    });
    if (readError != 0) return "не удаётся прочитать: " + FileErrorText(readError);
    return {};
}

// Opens `moved.name`, locks it and counts its lines; empty, or a Russian reason.
std::string OpenAndCount(Moved& moved, bool (*isLine)(std::string_view)) {
    if (std::string problem = OpenMoved(moved); !problem.empty()) return problem;
    if (const int error = LockJournalFile(moved.file, Lock::Exclusive); error != 0)
        return LockProblem(error, moved.file.info);
    // From here on no program writes it until the descriptor is closed.
    return CountLines(moved, isLine);
}

// The lines into the day's archive, on disk; empty, or the file and a
// Russian reason (the archive then taken back).
std::pair<std::string, std::string> WriteArchive(Moved& moved, const std::tm& day) {
    moved.archiveName = ArchiveName(moved.name, day);
    moved.archive = OpenArchive(moved.archiveName, moved.file.info);
    moved.archiveFile.emplace(moved.archive.fd);
    if (moved.archive.fd < 0 || !moved.archive.problem.empty() || moved.archive.error != 0) {
        if (moved.archive.created) ::unlink(moved.archiveName.c_str());
        const ArchiveFile refused = std::exchange(moved.archive, ArchiveFile{});
        return {moved.archiveName,
                refused.problem.empty() ? "не удаётся открыть: " + FileErrorText(refused.error) : refused.problem};
    }
    bool reading = false;
    int error = MoveLines(moved.view ? FromBytes(*moved.view) : FromFile(moved.file), moved.archive, reading);
    if (error == 0 && ::fsync(moved.archive.fd) != 0) error = errno;
    if (error == 0 && moved.archive.created) error = SyncFolder(moved.archiveName);
    if (error == 0) return {};
    UndoArchive(moved.archive, moved.archiveName);
    moved.archive = ArchiveFile{};
    if (reading) return {moved.name, "не удаётся прочитать: " + FileErrorText(error)};
    return {moved.archiveName, "не удаётся записать: " + FileErrorText(error)};
}

// Puts back into the emptied file, from its start, what its archive took
// from it (its lines, each ended by CR LF, without end-of-file marks), and on
// disk. False when that failed: the lines are then in the archive alone.
bool CopyBack(const Moved& moved) {
    const int fd = moved.file.fd.Get();
    off_t from = moved.archive.sizeBefore +
                 (moved.archive.endsInsideLine ? static_cast<off_t>(exam::JournalLineEnd.size()) : 0);
    off_t to = 0;  // the descriptor's own offset stands where the reading of the file ended
    std::array<char, 65536> piece{};
    for (;;) {
        const ssize_t got =
            tui::RetryInterrupted([&] { return ::pread(moved.archive.fd, piece.data(), piece.size(), from); });
        if (got < 0) return false;
        if (got == 0) return ::fsync(fd) == 0;
        from += got;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                tui::RetryInterrupted([&] { return ::pwrite(fd, piece.data() + done, static_cast<std::size_t>(got - done), to); });
            if (put <= 0) return false;
            done += put;
            to += put;
        }
    }
}

void Report(const Moved& moved, std::string_view unlike, std::ostream& out) {
    out << moved.name << ": в архив " << moved.archiveName
        << " перенесено: " << tools::Counted(moved.lines.stored, tools::nouns::Line);
    if (moved.lines.journal < moved.lines.stored)
        out << " (из них " << unlike << ": " << moved.lines.stored - moved.lines.journal << ")";
    out << ".";
}

}  // namespace

namespace {

// The lines of a pending result for one of the two files.
const std::string& LineFor(const exam::PendingResult& result, exam::ViewOf of) {
    return of == exam::ViewOf::Journal ? result.journalLine : result.answersLine;
}

// `bytes` with `results`' lines after them, each starting a line of its own
// as the merge puts them.
std::string WithPending(std::string bytes, const std::vector<const exam::PendingResult*>& results, exam::ViewOf of) {
    std::string lines;
    for (const exam::PendingResult* result : results) lines += LineFor(*result, of);
    if (lines.empty()) return bytes;
    const std::size_t lastLineFeed = bytes.rfind('\n');
    const std::size_t after = lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1;
    if (bytes.find_first_not_of(exam::EndOfFileMark, after) != std::string::npos)
        bytes += bytes.back() == '\r' ? "\n" : exam::JournalLineEnd;
    return bytes + lines;
}

// A fresh empty file to take the place of `name` in the lesson folder: of
// the same group and mode, made under a hidden name. -1 with errno set.
int FreshFile(int lesson, const std::string& hidden, const struct stat& like) {
    tools::FileRights rights;
    rights.mode = like.st_mode & 07777;
    rights.group = like.st_gid;
    const int fd = tools::CreateClosedFile(lesson, hidden, rights, O_WRONLY);
    if (fd >= 0 && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlinkat(lesson, hidden.c_str(), 0);
        errno = error;
        return -1;
    }
    return fd;
}

// The files of the lesson the archive works in besides the journal.
struct Lesson {
    tools::LessonMerge merge;  // its folder, pending folder and the record for appending
    std::string pendingPath;
};

std::string PendingProblem(const Lesson& lesson) {
    return lesson.pendingPath + ": не удаётся перенести результаты, которые ждут записи в журнал: " +
           FileErrorText(lesson.merge.error);
}

// The pending results that cannot be read: left in the folder, not moved.
void ReportUnreadable(const std::string& pendingPath, const std::vector<exam::UnreadablePending>& unreadable,
                      std::ostream& err) {
    for (const exam::UnreadablePending& file : unreadable)
        err << "Внимание: " << tools::InFolder(pendingPath, file.name) << ": " << tools::UnreadablePendingText(file.error)
            << "\n";
}

void ReportCleared(const std::string& pendingPath, std::size_t cleared, std::ostream& out) {
    if (cleared == 0) return;
    out << pendingPath << ": удалено файлов незаконченных тестов (программа закрыта, компьютер выключен): "
        << cleared << "\n";
}

// The archive while a program keeps holding the journal's lock (a
// student's exam stopped as it merged): it goes ahead without the lock and
// loses nothing. The archive is made from the consistent view of the
// journal, the record and the pending results; the journal and the record
// are then replaced by fresh empty files of the same group and mode (renamed
// over them), and the pending results moved are removed with the merge's
// intent. The holder, when it goes on, writes only into the old files, now
// gone from the folder, and removes only results it listed before, which
// the archive holds already (it checks that its journal still stands under
// the name right before); results committed meanwhile stay pending for the
// new journal, which the archive keeps locked until it has cleared the
// pending folder.
int ArchiveAroundHolder(Moved& moved, const tools::LessonMerge& lesson, const std::string& pendingPath,
                        std::ostream& out, std::ostream& err) {
    const std::string& journal = moved.name;
    const std::string held = LockProblem(EWOULDBLOCK, moved.file.info);
    // What the steps below make, declared before what takes it back.
    std::optional<Moved> record;
    const int lessonFolder = lesson.lesson.Get();
    const std::string journalName(tools::BaseName(journal));
    const std::string hiddenJournal = "." + journalName + ".new" + std::to_string(::getpid());
    std::string hiddenRecord;
    Rollback rollback;
    const auto fail = [&](const std::string& file, const std::string& why) {
        rollback.Undo();
        err << journal << ": " << held << "\n" << file << ": " << why << "\n" << journal << ": журнал не изменён\n";
        return StatusFailed;
    };
    // The lesson folder must take the fresh files.
    const std::string folder = FolderOf(journal);
    if (::faccessat(lesson.lesson.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return fail(folder, "без блокировки журнал заменяется новым файлом, а в папке урока нельзя создавать файлы: " +
                                FileErrorText(errno));
    exam::PendingView journalView =
        exam::ReadPendingView(moved.file.fd.Get(), lesson.pending.Get(), exam::ViewOf::Journal, tools::LargestJournal);
    if (journalView.error != 0) return fail(journal, "не удаётся прочитать: " + FileErrorText(journalView.error));
    const std::vector<exam::UnreadablePending> unreadable = std::move(journalView.unreadable);
    // Results the holder merged into the old journal before it stopped,
    // only their removal left: their lines are in the bytes moved.
    const std::vector<std::string> merged = std::move(journalView.inBytes);
    std::vector<const exam::PendingResult*> results;
    for (const exam::PendingResult& result : journalView.pending) results.push_back(&result);
    moved.view = WithPending(std::move(journalView.bytes), results, exam::ViewOf::Journal);
    if (const std::string problem = CountLines(moved, IsJournalLine); !problem.empty()) return fail(journal, problem);
    if (moved.lines.stored > 0 && moved.lines.journal == 0)
        return fail(journal, "ни одна строка не похожа на строку журнала — это не журнал программы exam");

    // The record, with the answers of the same pending results: those still
    // pending in its own view (one merged meanwhile is in its bytes already).
    const std::string recordName = RecordOfJournal(journal);
    struct stat recordInfo {};
    if (!recordName.empty() && ::lstat(recordName.c_str(), &recordInfo) == 0) {
        record.emplace();
        record->name = recordName;
        if (const std::string problem = OpenMoved(*record); !problem.empty())
            return fail(recordName, problem + "; запись ответов переносится вместе с журналом");
        exam::PendingView recordView = exam::ReadPendingView(record->file.fd.Get(), lesson.pending.Get(),
                                                             exam::ViewOf::Answers, tools::LargestJournal);
        if (recordView.error != 0) return fail(recordName, "не удаётся прочитать: " + FileErrorText(recordView.error));
        std::vector<const exam::PendingResult*> answered;
        for (const exam::PendingResult* result : results)
            if (std::ranges::any_of(recordView.pending, [&](const exam::PendingResult& other) { return other.name == result->name; }))
                answered.push_back(result);
        record->view = WithPending(std::move(recordView.bytes), answered, exam::ViewOf::Answers);
        if (const std::string problem = CountLines(*record, IsRecordLine); !problem.empty()) return fail(recordName, problem);
    }

    const std::tm day = Today();
    const bool journalMoves = moved.lines.stored > 0;
    const bool recordMoves = record && record->lines.stored > 0;
    if (journalMoves) {
        if (const auto [file, problem] = WriteArchive(moved, day); !problem.empty()) return fail(file, problem);
        rollback.Done([&] { UndoArchive(moved.archive, moved.archiveName); });
    }
    if (recordMoves) {
        if (const auto [file, problem] = WriteArchive(*record, day); !problem.empty()) return fail(file, problem);
        rollback.Done([&] { UndoArchive(record->archive, record->archiveName); });
    }

    // The fresh files are made first, then take the old ones' names one
    // right after the other.
    const Descriptor freshJournal(FreshFile(lessonFolder, hiddenJournal, moved.file.info));
    if (freshJournal.Get() < 0) return fail(folder, "не удаётся создать новый журнал: " + FileErrorText(errno));
    // Locked until the pending folder is cleared below: no merge into the
    // new journal runs meanwhile, whose intent the clearing would take.
    ::flock(freshJournal.Get(), LOCK_EX | LOCK_NB);
    rollback.Done([&] { ::unlinkat(lessonFolder, hiddenJournal.c_str(), 0); });
    std::optional<Descriptor> freshRecord;
    if (record) {
        hiddenRecord = "." + std::string(tools::BaseName(recordName)) + ".new" + std::to_string(::getpid());
        freshRecord.emplace(FreshFile(lessonFolder, hiddenRecord, record->file.info));
        if (freshRecord->Get() < 0)
            return fail(folder, "не удаётся создать новую запись ответов: " + FileErrorText(errno));
        rollback.Done([&] { ::unlinkat(lessonFolder, hiddenRecord.c_str(), 0); });
    }
    if (::renameat(lessonFolder, hiddenJournal.c_str(), lessonFolder, journalName.c_str()) != 0) {
        const int error = errno;
        return fail(journal, "не удаётся заменить журнал новым: " +
                                 (AppendOnly(moved.file.fd.Get()) ? AppendOnlyProblem(journal) : FileErrorText(error)));
    }
    // The journal is the fresh one now: nothing is taken back from here on.
    rollback.Commit();
    bool recordReplaced = !record;
    if (record) {
        const std::string name(tools::BaseName(recordName));
        recordReplaced = ::renameat(lessonFolder, hiddenRecord.c_str(), lessonFolder, name.c_str()) == 0;
        if (!recordReplaced) {
            // Its lines are in its archive and stay in it as well.
            const int error = errno;
            ::unlinkat(lessonFolder, hiddenRecord.c_str(), 0);
            err << recordName << ": не удаётся заменить запись ответов новой: " << FileErrorText(error)
                << "; её строки уже в архиве " << record->archiveName << " и остались в ней\n";
        }
    }
    ::fsync(lessonFolder);
    // The pending results moved, and the intent of the merge the holder
    // began: it named the old journal, and no one finishes it now.
    for (const exam::PendingResult* result : results) ::unlinkat(lesson.pending.Get(), result->name.c_str(), 0);
    for (const std::string& name : merged) ::unlinkat(lesson.pending.Get(), name.c_str(), 0);
    for (const std::string_view intent : {exam::MergeIntentName, exam::MergeIntentNewName})
        ::unlinkat(lesson.pending.Get(), std::string(intent).c_str(), 0);
    const std::size_t cleared = ClearLeftovers(lesson.pending.Get());
    ::fsync(lesson.pending.Get());

    out << journal << ": " << held.substr(0, held.find("; подождите"))
        << " — перенос сделан без блокировки, ни одна строка не потеряна: журнал и запись ответов заменены новыми "
           "пустыми файлами, а то, что эта программа ещё допишет, попадёт в старый файл, строки которого уже в "
           "архиве.\n";
    if (journalMoves) {
        Report(moved, "не строки журнала", out);
        out << " Журнал пуст и готов к новому уроку.\n";
    } else {
        out << journal << ": в журнале не было строк. Журнал пуст и готов к новому уроку.\n";
    }
    if (recordMoves) {
        Report(*record, "не строки записи ответов", out);
        out << "\n";
    }
    ReportCleared(pendingPath, cleared, out);
    ReportUnreadable(pendingPath, unreadable, err);
    return recordReplaced ? StatusDone : StatusFailed;
}

// Empties the file in place once its lines are in its archive; 0 or the errno.
int Empty(const Moved& moved) { return tui::RetryInterrupted([&] { return ::ftruncate(moved.file.fd.Get(), 0); }) == 0 ? 0 : errno; }

// Says that a file emptied may not be empty on disk yet (its lines are in the archive).
void ReportUnsynced(const std::string& name, std::string_view what, int error, std::ostream& err) {
    if (error == 0) return;
    err << name << ": очистка " << what << " могла не дойти до диска (" << FileErrorText(error)
        << "); строки уже в архиве\n";
}

// The journal (and its record) under the exclusive lock: the pending
// results merged into it first, its lines and the record's moved into the
// day's archives and on disk, then both emptied in place, so that they stay
// the files the programs open, with owner and mode. Each step done is taken
// back when a later one fails: nothing changes but all of it.
int ArchiveLocked(Moved& moved, const std::optional<Lesson>& lesson, std::ostream& out, std::ostream& err) {
    const std::string& journal = moved.name;
    std::optional<Moved> record;  // before what takes back its steps
    Rollback rollback;
    const auto fail = [&](const std::string& file, const std::string& why) {
        rollback.Undo();
        err << file << ": " << why << "\n" << journal << ": журнал не изменён\n";
        return StatusFailed;
    };
    // From here on no program writes the journal or the record until the
    // descriptor is closed. The pending results go into them first.
    std::vector<exam::UnreadablePending> unreadable;  // stay pending
    if (lesson) {
        exam::MergeOutcome merged = tools::MergeLocked(lesson->merge, moved.file.fd.Get());
        unreadable = std::move(merged.unreadable);
        if (merged.error != 0 || merged.stuck)
            return fail(journal, "результаты из " + lesson->pendingPath + " не перенесены в журнал: " +
                                     (merged.error != 0 ? FileErrorText(merged.error)
                                                        : std::string("прерванный перенос нельзя ни завершить, ни отменить")));
        if (::fstat(moved.file.fd.Get(), &moved.file.info) != 0) return fail(journal, FileErrorText(errno));
    }
    if (const std::string problem = CountLines(moved, IsJournalLine); !problem.empty()) return fail(journal, problem);
    const std::size_t cleared = lesson ? ClearLeftovers(lesson->merge.pending.Get()) : 0;
    if (moved.lines.stored == 0) {
        out << journal << ": в журнале нет строк — переносить нечего\n";
        if (lesson) ReportCleared(lesson->pendingPath, cleared, out);
        if (lesson) ReportUnreadable(lesson->pendingPath, unreadable, err);
        return StatusDone;
    }
    if (moved.lines.journal == 0)
        return fail(journal, "ни одна строка не похожа на строку журнала — это не журнал программы exam");

    // The journal's answers record (an archive's is the archive made with
    // it) moves with it, under its own lock taken after the journal's (the
    // program never holds both), or nothing moves.
    const std::string recordName = RecordOfJournal(journal);
    struct stat recordInfo {};
    if (!recordName.empty() && ::lstat(recordName.c_str(), &recordInfo) == 0) {
        record.emplace();
        record->name = recordName;
        if (const std::string problem = OpenAndCount(*record, IsRecordLine); !problem.empty())
            return fail(recordName, problem + "; запись ответов переносится вместе с журналом");
        if (record->lines.stored == 0) record.reset();
    }

    const std::tm day = Today();
    if (const auto [file, problem] = WriteArchive(moved, day); !problem.empty()) return fail(file, problem);
    rollback.Done([&] { UndoArchive(moved.archive, moved.archiveName); });
    if (record) {
        if (const auto [file, problem] = WriteArchive(*record, day); !problem.empty()) return fail(file, problem);
        rollback.Done([&] {
            if (!record->keptInArchive) UndoArchive(record->archive, record->archiveName);
        });
        // The record first: were the journal then to refuse (an append-only
        // one), the record gets its lines back.
        if (const int error = Empty(*record))
            return fail(recordName, EmptyingProblem(record->file.fd.Get(), recordName, error));
        rollback.Done([&] {
            if (CopyBack(*record)) return;
            // The record's lines stay where they are safe: in its archive.
            record->keptInArchive = true;
            err << recordName << ": строки записи ответов вернуть в неё не удалось, они остались в архиве "
                << record->archiveName << "\n";
        });
    }
    if (const int error = Empty(moved)) return fail(journal, EmptyingProblem(moved.file.fd.Get(), journal, error));
    rollback.Commit();

    const int journalSync = SyncError(moved.file.fd.Get());
    const int recordSync = record ? SyncError(record->file.fd.Get()) : 0;
    Report(moved, "не строки журнала", out);
    out << " Журнал пуст и готов к новому уроку.\n";
    if (record) {
        Report(*record, "не строки записи ответов", out);
        out << "\n";
    }
    if (lesson) ReportCleared(lesson->pendingPath, cleared, out);
    if (lesson) ReportUnreadable(lesson->pendingPath, unreadable, err);
    ReportUnsynced(journal, "журнала", journalSync, err);
    if (record) ReportUnsynced(recordName, "записи ответов", recordSync, err);
    return StatusDone;
}

}  // namespace

int ArchiveJournal(const std::string& journal, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& file, const std::string& why) {
        err << file << ": " << why << "\n" << journal << ": журнал не изменён\n";
        return StatusFailed;
    };
    Moved moved;
    moved.name = journal;
    if (const std::string problem = OpenMoved(moved); !problem.empty()) return fail(journal, problem);

    // A lesson's journal has the pending results beside it: they move too.
    std::optional<Lesson> lesson;
    if (const std::string pending = tools::PendingFolderOf(journal); !pending.empty()) {
        struct stat folder {};
        if (::lstat(pending.c_str(), &folder) == 0) {
            lesson.emplace(Lesson{tools::OpenLessonMerge(journal), pending});
            if (lesson->merge.error != 0) return fail(journal, PendingProblem(*lesson));
        }
    }
    // A holder of the exclusive lock merges pending results, which stay in
    // ball.d until they are in the journal: the archive goes ahead around
    // it. One with the shared lock appends its line straight into the
    // journal it opened: going ahead would lose that line, so it is waited
    // for and named as before.
    const int lockError = LockJournalFile(moved.file, Lock::Exclusive);
    if (lockError == EWOULDBLOCK && lesson && std::ranges::none_of(LockHolders(moved.file.info), &LockHolder::shared))
        return ArchiveAroundHolder(moved, lesson->merge, lesson->pendingPath, out, err);
    if (lockError != 0) return fail(journal, LockProblem(lockError, moved.file.info));
    return ArchiveLocked(moved, lesson, out, err);
}

}  // namespace examjournal
