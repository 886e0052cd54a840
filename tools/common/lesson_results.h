// A lesson's results as the teacher's tools read them: the journal (or the
// answers record) together with the pending results in the lesson's folder
// ball.d, which count as recorded everywhere. A tool merges them into the
// journal first, as the holder of its exclusive lock, where it gets the lock
// within a moment; where it does not (another program merges, or a stopped
// one holds the lock), it reads the consistent view of the file and the
// pending folder instead (core/pending.h). Reading never waits on a student.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/pending.h"
#include "tools/common/file_error.h"
#include "tools/common/files.h"

namespace tools {

// How long a report waits for the journal's lock to merge before it reads
// the view instead, and how long the archive waits, trying every MergeRetry.
inline constexpr std::chrono::milliseconds ReportMergeWait{300};
inline constexpr std::chrono::milliseconds ArchiveMergeWait{3000};
inline constexpr std::chrono::milliseconds MergeRetry{10};

// The pending folder of `file`: ball.d beside it when it is the lesson's
// journal or answers record (the file the program takes under that name in
// its folder, a DOS name too); empty for any other file (an archive has no
// pending results).
std::string PendingFolderOf(const std::string& file);

// A lesson's files opened for the merge: the lesson folder, its pending
// folder, the journal and the answers record beside it for appending.
struct LessonMerge {
    Descriptor lesson{-1};
    Descriptor pending{-1};  // -1: no pending folder, nothing to merge
    Descriptor journal{-1};  // O_RDWR | O_APPEND, the descriptor the lock is taken on
    Descriptor answers{-1};  // -1: the lesson keeps no answers record
    std::string journalName;
    mode_t intentMode = 0640;
    FileError error;  // why the lesson's files cannot be merged by this user (none: they can)
};

// Opens the lesson journal `journal` and what goes with it for the merge.
// A journal or an answers record this user may not write, or a pending
// folder they may not change, leaves `error` set: the view is read then.
LessonMerge OpenLessonMerge(const std::string& journal);

// Takes the journal's exclusive lock, trying for at most `wait`: 0 once
// held; EWOULDBLOCK when another process held it all the time; another
// errno when the file system refuses locks (ENOLCK, EOPNOTSUPP).
int LockForMerge(int journal, std::chrono::milliseconds wait);

// The merge, for the holder of the lock on `files.journal`, or on
// `journal` where given (the same file opened for appending elsewhere).
exam::MergeOutcome MergeLocked(const LessonMerge& files, int journal = -1);

// What trying to merge first came to.
struct MergeAttempt {
    enum class Result { Nothing, Merged, Busy, NoLocks, NotAllowed, Failed };
    Result result = Result::Nothing;  // Nothing: no pending folder
    FileError error;
    exam::MergeOutcome outcome;
};

// Opens, locks (at most `wait`), merges and unlocks the lesson journal
// `journal`'s pending results.
MergeAttempt MergeFirst(const std::string& journal, std::chrono::milliseconds wait);

// The file `fd` with the pending results as recorded: its bytes that count
// and, after them, each pending result's line (the journal's, or the
// answers record's with exam::ViewOf::Answers), starting a line of their
// own as the merge would put them.
struct LessonView {
    FileError error;          // FileTooLarge past `largest`
    std::string bytes;
    std::size_t pending = 0;  // lines from pending results at the end of `bytes`
    std::vector<std::string> damaged;  // pending files of another shape, never counted
    std::vector<exam::UnreadablePending> unreadable;  // pending files that cannot be read, not counted
};

// What the tools say of a damaged pending file, after its path and ": ".
inline constexpr std::string_view DamagedPendingText =
    "это не результат теста (файл повреждён) — он не учтён и в журнал не переносится; посмотрите его и удалите";

// What the tools say of a pending file that cannot be read (the system's
// answer `error`), after "Внимание: ", its path and ": ".
std::string UnreadablePendingText(int error);

// Reads `fd` (the file `name`, whose pending folder PendingFolderOf gives)
// as the consistent view with its pending folder; a file without one is
// read whole as it stands.
LessonView ReadLessonView(int fd, const std::string& name, exam::ViewOf of, std::size_t largest);

// The journal `name`'s pending results merged first where the lock comes
// within ReportMergeWait, then `fd` (the journal, or the answers record
// beside it) read as ReadLessonView reads it: what every report reads.
LessonView ReadLessonFile(int fd, const std::string& name, exam::ViewOf of, std::size_t largest);

// The lesson journal of `file` (the journal itself, or the journal beside
// the lesson's answers record).
std::string LessonJournalOf(const std::string& file);

}  // namespace tools
