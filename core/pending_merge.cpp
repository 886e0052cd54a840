// The merge of committed results into the journal and the answers record,
// for the holder of the journal's exclusive lock, with the recovery of a
// merge a crashed holder left (the rule is in core/pending.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>

#include "core/journal_format.h"
#include "core/pending.h"
#include "core/pending_intent.h"
#include "base/file_id.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

constexpr off_t EndWindow = 128;     // the file's last bytes, looked at for how it ends
constexpr std::size_t Batch = 500;   // committed results appended under one intent

// One of the two files the merge appends to.
struct Target {
    int fd = -1;
    bool journal = true;  // else the answers record
    struct stat info {};

    bool Open() const { return fd >= 0; }
    std::string_view LineOf(const PendingResult& result) const {
        return journal ? std::string_view(result.journalLine) : std::string_view(result.answersLine);
    }
};

int Stat(Target& file) { return ::fstat(file.fd, &file.info) == 0 ? 0 : errno; }

// The bytes [from, from + count) of the file; short when it ends first.
int ReadAt(int fd, off_t from, std::size_t count, std::string& bytes) {
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = RetryInterrupted(
            [&] { return ::pread(fd, bytes.data() + got, count - got, from + static_cast<off_t>(got)); });
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return 0;
}

int WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = RetryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int Sync(int fd) {
    // A device (a journal linked to /dev/null) cannot be synchronised and has taken the bytes.
    if (RetryInterrupted([&] { return ::fsync(fd); }) == 0 || errno == EINVAL || errno == EROFS) return 0;
    return errno;
}

// End-of-file marks that are the very end of the file, within its last
// EndWindow bytes, are cut: the appended lines then follow the last line
// directly. No other byte is ever removed. An append-only file keeps them
// (readers skip marks at a line's start). True when marks stay.
bool CutTrailingMarks(Target& file) {
    if (!S_ISREG(file.info.st_mode) || file.info.st_size == 0) return false;
    const off_t from = std::max<off_t>(0, file.info.st_size - EndWindow);
    std::string tail;
    if (ReadAt(file.fd, from, static_cast<std::size_t>(file.info.st_size - from), tail) != 0) return false;
    const std::size_t kept = tail.find_last_not_of(EndOfFileMark);
    const std::size_t marks = tail.size() - (kept == std::string::npos ? 0 : kept + 1);
    if (marks == 0) return false;
    if (::ftruncate(file.fd, file.info.st_size - static_cast<off_t>(marks)) != 0) return true;
    Sync(file.fd);
    Stat(file);
    return false;
}

// What goes in front of the appended lines so that they start a line of
// their own: nothing after a line end, or after end-of-file marks that
// follow one (readers skip marks at a line's start); LF after a CR; CR LF
// after anything else (a teacher's last line typed without its end).
int LeadNeeded(const Target& file) {
    if (!S_ISREG(file.info.st_mode) || file.info.st_size == 0) return 0;
    const off_t from = std::max<off_t>(0, file.info.st_size - EndWindow);
    std::string tail;
    if (ReadAt(file.fd, from, static_cast<std::size_t>(file.info.st_size - from), tail) != 0 || tail.empty()) return 0;
    const std::size_t lastLineFeed = tail.rfind('\n');
    const std::size_t after = lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1;
    const bool onlyMarksAfter = tail.find_first_not_of(EndOfFileMark, after) == std::string::npos;
    if (onlyMarksAfter && (lastLineFeed != std::string::npos || from == 0)) return 0;
    return tail.back() == '\r' ? 1 : 2;
}

// The bytes a file gets for `results`: their lines after the lead, or
// nothing when none of them has a line for it (no answers were kept).
std::string Intended(const Target& file, const IntendedFile& plan, const std::vector<PendingResult>& results) {
    std::string lines;
    for (const PendingResult& result : results) lines += file.LineOf(result);
    return lines.empty() ? lines : std::string(LeadBytes(plan.lead)) + lines;
}

IntendedFile Plan(const Target& file) {
    IntendedFile plan;
    if (!file.Open()) return plan;
    plan.present = true;
    plan.id = tui::FileId::Of(file.info);
    plan.before = S_ISREG(file.info.st_mode) ? file.info.st_size : 0;
    plan.lead = LeadNeeded(file);
    return plan;
}

std::string Token() {
    std::random_device random;
    return std::to_string(::getpid()) + '-' + std::to_string(random()) + std::to_string(random());
}

class Merge {
public:
    explicit Merge(const MergeFiles& files) : files_(files) {
        journal_.fd = files.journal;
        answers_.fd = files.answers;
        answers_.journal = false;
    }

    MergeOutcome Run();

private:
    bool StillNamed() const;
    int Restat();
    int LoadResults(const std::vector<std::string>& names, std::vector<PendingResult>& results, bool batch);
    void Recover(const MergeIntent& intent);
    int RemoveNamed(const std::vector<std::string>& names);
    bool CutBack(Target& file, const IntendedFile& plan);
    int AppendBatch(const std::vector<std::string>& names);
    int Append(const MergeIntent& intent, const std::vector<PendingResult>& results);

    MergeFiles files_;
    Target journal_;
    Target answers_;
    MergeOutcome outcome_;
};

bool Merge::StillNamed() const {
    if (files_.lessonFolder < 0) return true;
    struct stat named {};
    const std::string name(files_.journalName);
    if (::fstatat(files_.lessonFolder, name.c_str(), &named, files_.followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    struct stat locked {};
    return ::fstat(journal_.fd, &locked) == 0 && tui::SameFile(locked, named);
}

int Merge::Restat() {
    if (const int err = Stat(journal_)) return err;
    if (answers_.Open()) return Stat(answers_);
    return 0;
}

// The named results, in order. A file gone is left out. In a batch
// (`batch`) a damaged one is noted, and one that cannot be read is noted and
// left pending; for an intent, whose files must all be there, a failed read
// stops the merge.
int Merge::LoadResults(const std::vector<std::string>& names, std::vector<PendingResult>& results, bool batch) {
    results.clear();
    for (const std::string& name : names) {
        PendingResult result;
        const PendingReadOutcome read = ReadPendingResult(files_.pendingFolder, name, result);
        switch (read.kind) {
            case PendingRead::Whole: results.push_back(std::move(result)); break;
            case PendingRead::Gone: break;
            case PendingRead::Damaged:
                if (batch) outcome_.damaged.push_back(name);
                break;
            case PendingRead::Failed:
                if (!batch) return read.error;
                outcome_.unreadable.push_back({name, read.error});
                break;
        }
    }
    return 0;
}

int Merge::RemoveNamed(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (::unlinkat(files_.pendingFolder, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
    RetryInterrupted([&] { return ::fsync(files_.pendingFolder); });
    return RemoveIntent(files_.pendingFolder);
}

// Takes a file back to its size before the merge; false where that is not
// possible (an append-only file).
bool Merge::CutBack(Target& file, const IntendedFile& plan) {
    if (!file.Open() || !plan.Names(file.info) || !S_ISREG(file.info.st_mode) || file.info.st_size <= plan.before)
        return true;
    if (::ftruncate(file.fd, plan.before) != 0) return false;
    Sync(file.fd);
    Stat(file);
    return true;
}

// A merge a holder left unfinished: with `appending`, each file holds its
// bytes before and at most the intended ones after them, and every named
// file is there; with `appended`, only the removal is left.
void Merge::Recover(const MergeIntent& intent) {
    outcome_.recovered = true;
    if (intent.state == IntentState::Appended) {
        if (const int err = RemoveNamed(intent.names)) outcome_.error = err;
        return;
    }
    std::vector<PendingResult> results;
    if (const int err = LoadResults(intent.names, results, false)) {
        outcome_.error = err;
        return;
    }
    // Roll forward where every file that belongs to the intent holds a
    // start of its intended bytes past its size before.
    bool forward = results.size() == intent.names.size();
    std::array<std::string, 2> rest;
    std::array<Target*, 2> targets{&journal_, &answers_};
    std::array<const IntendedFile*, 2> plans{&intent.journal, &intent.answers};
    for (std::size_t i = 0; i < targets.size() && forward; ++i) {
        Target& file = *targets[i];
        const IntendedFile& plan = *plans[i];
        if (!file.Open() || !plan.Names(file.info)) continue;  // not this file's intent: it gets nothing
        const std::string intended = Intended(file, plan, results);
        const off_t size = S_ISREG(file.info.st_mode) ? file.info.st_size : plan.before;
        if (size < plan.before || size - plan.before > static_cast<off_t>(intended.size())) {
            forward = false;
            break;
        }
        std::string in;
        if (ReadAt(file.fd, plan.before, static_cast<std::size_t>(size - plan.before), in) != 0 ||
            in != std::string_view(intended).substr(0, in.size())) {
            forward = false;
            break;
        }
        rest[i] = intended.substr(in.size());
    }
    if (forward) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (rest[i].empty()) continue;
            if (const int err = WriteWhole(targets[i]->fd, rest[i])) {
                outcome_.error = err;
                outcome_.stuck = true;
                return;
            }
        }
        for (Target* file : targets)
            if (file->Open()) Sync(file->fd);
        MergeIntent done = intent;
        done.state = IntentState::Appended;
        if (const int err = WriteIntent(files_.pendingFolder, done, files_.intentMode)) {
            outcome_.error = err;
            return;
        }
        if (const int err = RemoveNamed(intent.names)) outcome_.error = err;
        outcome_.merged += results.size();
        Restat();
        return;
    }
    // Bytes that are no start of the intended ones: the files go back to
    // their sizes before, and the results stay pending for the merge below.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!CutBack(*targets[i], *plans[i])) {
            outcome_.stuck = true;
            outcome_.error = EPERM;
            return;
        }
    }
    if (const int err = RemoveIntent(files_.pendingFolder)) outcome_.error = err;
}

// Appends the results under the intent written for them.
int Merge::Append(const MergeIntent& intent, const std::vector<PendingResult>& results) {
    std::array<Target*, 2> targets{&journal_, &answers_};
    std::array<std::string, 2> bytes{Intended(journal_, intent.journal, results),
                                     answers_.Open() ? Intended(answers_, intent.answers, results) : std::string()};
    // The room first: a full disk or a size limit fails before any byte is in.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (bytes[i].empty() || !S_ISREG(targets[i]->info.st_mode)) continue;
        if (RetryInterrupted([&] {
                return ::fallocate(targets[i]->fd, FALLOC_FL_KEEP_SIZE, targets[i]->info.st_size,
                                   static_cast<off_t>(bytes[i].size()));
            }) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL && errno != ENODEV)
            return errno;
    }
    int err = 0;
    for (std::size_t i = 0; i < targets.size() && err == 0; ++i)
        if (!bytes[i].empty()) err = WriteWhole(targets[i]->fd, bytes[i]);
    for (std::size_t i = 0; i < targets.size() && err == 0; ++i)
        if (!bytes[i].empty()) err = Sync(targets[i]->fd);
    if (err == 0) return 0;
    // Whatever went in comes out again; where it cannot (an append-only
    // file), the intent stays, and the next holder rolls it forward.
    Restat();
    const bool back = CutBack(journal_, intent.journal) && CutBack(answers_, intent.answers);
    if (back)
        RemoveIntent(files_.pendingFolder);
    else
        outcome_.stuck = true;
    return err;
}

int Merge::AppendBatch(const std::vector<std::string>& names) {
    std::vector<PendingResult> results;
    if (const int err = LoadResults(names, results, true)) return err;
    if (results.empty()) return 0;
    if (const int err = Restat()) return err;
    MergeIntent intent;
    intent.token = Token();
    intent.journal = Plan(journal_);
    intent.answers = Plan(answers_);
    for (const PendingResult& result : results) intent.names.push_back(result.name);
    if (!StillNamed()) {
        outcome_.replaced = true;
        return ESTALE;
    }
    if (const int err = WriteIntent(files_.pendingFolder, intent, files_.intentMode)) return err;
    if (const int err = Append(intent, results)) return err;
    intent.state = IntentState::Appended;
    if (!StillNamed()) {
        // The journal was replaced under its name meanwhile (an archive that
        // went ahead): the results are in the archive, and the intent now
        // under the name may be another holder's.
        outcome_.replaced = true;
        return ESTALE;
    }
    if (const int err = WriteIntent(files_.pendingFolder, intent, files_.intentMode)) return err;
    // Checked once more right before the files go: a journal replaced since
    // (an archive that went ahead around a holder stopped here) may never
    // have been read with these lines, which then stay pending for the new one.
    if (!StillNamed()) {
        outcome_.replaced = true;
        return ESTALE;
    }
    if (const int err = RemoveNamed(intent.names)) return err;
    outcome_.merged += results.size();
    return Restat();
}

MergeOutcome Merge::Run() {
    RaiseFileSizeLimit();
    if (const int err = Restat()) {
        outcome_.error = err;
        return outcome_;
    }
    if (!StillNamed()) {
        outcome_.replaced = true;
        outcome_.error = ESTALE;
        return outcome_;
    }
    MergeIntent intent;
    const int read = ReadIntent(files_.pendingFolder, intent);
    if (read == 0 && intent.journal.Names(journal_.info)) {
        Recover(intent);
        if (outcome_.error != 0 || outcome_.stuck) return outcome_;
    } else if (read == 0 || read == EINVAL) {
        // Another journal's (replaced, or taken by the archive), or no intent
        // at all: its named files, if any are left, are ordinary results.
        if (const int err = RemoveIntent(files_.pendingFolder)) {
            outcome_.error = err;
            return outcome_;
        }
    } else if (read != ENOENT) {
        outcome_.error = read;
        return outcome_;
    }
    // Listed once, right after the lock: a holder deletes only what it listed.
    std::vector<std::string> names;
    if (const int err = ListCommitted(files_.pendingFolder, names)) {
        outcome_.error = err;
        return outcome_;
    }
    if (!names.empty()) {
        outcome_.marksKept = CutTrailingMarks(journal_);
        if (answers_.Open() && CutTrailingMarks(answers_)) outcome_.marksKept = true;
    }
    for (std::size_t from = 0; from < names.size() && outcome_.error == 0; from += Batch) {
        const auto first = names.begin() + static_cast<std::ptrdiff_t>(from);
        const std::vector<std::string> batch(first, first + static_cast<std::ptrdiff_t>(std::min(Batch, names.size() - from)));
        outcome_.error = AppendBatch(batch);
    }
    std::vector<std::string> left;
    ListCommitted(files_.pendingFolder, left);
    outcome_.left = static_cast<std::size_t>(std::count_if(left.begin(), left.end(), [&](const std::string& name) {
        return std::find(outcome_.damaged.begin(), outcome_.damaged.end(), name) == outcome_.damaged.end();
    }));
    return outcome_;
}

}  // namespace

MergeOutcome MergePending(const MergeFiles& files) { return Merge(files).Run(); }

}  // namespace exam
