// Opening and reading a journal file for the report and the archive: opened
// without blocking (a FIFO in its place must not hang the tool), a plain
// file only and of a journal's size, read whole under the journal's lock,
// which is taken in short tries so that a program holding it too long is
// reported instead of waited for without end.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tools/common/files.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

// How long the tool waits for a program that holds the journal's lock,
// trying again every LockRetry.
inline constexpr std::chrono::milliseconds ReportLockWait{3000};
inline constexpr std::chrono::milliseconds LockRetry{10};

enum class Lock { Shared, Exclusive };

struct JournalFile {
    tools::Descriptor fd{-1};
    struct stat info {};
    std::string problem;  // empty when opened; else why not, in Russian
};

// The journal a name on the command line stands for: a folder ("." too)
// stands for the ball.txt in it, found as the program finds it, also under
// a DOS name; anything else for itself.
std::string JournalPath(const std::string& given);

// The answers record a name on the command line stands for: a folder
// stands for the otvety.txt in it (OTVETY.TXT from a DOS disk too); a
// journal given by mistake for the record made with it (ball.txt for the
// otvety.txt beside it, ball-2027-01-03.txt for otvety-2027-01-03.txt);
// any other file is a record itself.
std::string RecordPath(const std::string& given);

using tools::FolderOf;

// The path of the lesson file `name` in `folder`, found as the program finds it.
std::string LessonFileIn(const std::string& folder, std::string_view name);

// Opens the journal for reading a report from it, or for reading and
// writing when `forArchive`. A report reads the journal whole, so a file
// over tools::LargestJournal is refused for it; the archive moves a journal
// of any size, a piece at a time.
JournalFile OpenJournalFile(const std::string& name, bool forArchive);

// 0 once the lock is held; EWOULDBLOCK when it stayed taken for the whole
// patience; another errno when the file system refuses locks.
int LockJournalFile(const JournalFile& file, Lock lock);

// All of the file from its start; EFBIG when it grew past
// tools::LargestJournal since it was opened.
tools::FileError ReadJournalFile(const JournalFile& file, std::string& bytes);

// Every line of the file from its start, as ForEachStoredLine gives them,
// read a piece at a time; 0, or the errno.
int ReadJournalLines(const JournalFile& file, const std::function<void(const StoredLine&)>& each);

// "журнал занят: …" for a lock that could not be had, naming the programs
// that hold the journal's lock and saying which are stopped; or a Russian
// reason.
std::string LockProblem(int error, const struct stat& journal);

}  // namespace examjournal
