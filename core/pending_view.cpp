// The consistent view of a reader without the lock: the journal (or the
// answers record) and the committed results, as one state of the merge.
//
// A round reads the intent, lists the committed files, reads the file, and
// reads the intent and the listing again. It stands when both intents are
// the same bytes, no listed file has gone (a merge that ran between would
// have removed it after putting its line into the file), and, except while
// the intent says `appending` (then only the bytes before the merge count),
// the file has not changed its size since it was read.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "core/pending.h"
#include "core/pending_intent.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

constexpr int Rounds = 16;

int ReadFrom(int fd, std::size_t largest, std::string& bytes) {
    bytes.clear();
    std::array<char, 1 << 16> block{};
    for (off_t at = 0;;) {
        const ssize_t got = RetryInterrupted([&] { return ::pread(fd, block.data(), block.size(), at); });
        if (got < 0) return errno;
        if (got == 0) return 0;
        bytes.append(block.data(), static_cast<std::size_t>(got));
        at += got;
        if (bytes.size() > largest) return EFBIG;
    }
}

PendingView Failed(int err) {
    PendingView view;
    view.error = err;
    return view;
}

bool Contains(const std::vector<std::string>& sorted, const std::string& name) {
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

}  // namespace

PendingView ReadPendingView(int fd, int pendingFolder, ViewOf of, std::size_t largest) {
    PendingView view;
    for (int round = 0; round < Rounds; ++round) {
        view = {};
        MergeIntent first;
        MergeIntent second;
        std::string firstBytes;
        std::string secondBytes;
        const int firstRead = ReadIntent(pendingFolder, first, &firstBytes);
        if (firstRead != 0 && firstRead != ENOENT && firstRead != EINVAL) return Failed(firstRead);
        std::vector<std::string> listed;
        if (const int err = ListCommitted(pendingFolder, listed)) return Failed(err);
        struct stat before {};
        if (::fstat(fd, &before) != 0) return Failed(errno);
        if (const int err = ReadFrom(fd, largest, view.bytes)) return Failed(err);
        const int secondRead = ReadIntent(pendingFolder, second, &secondBytes);
        std::vector<std::string> relisted;
        if (const int err = ListCommitted(pendingFolder, relisted)) return Failed(err);
        struct stat after {};
        if (::fstat(fd, &after) != 0) return Failed(errno);

        const IntendedFile& plan = of == ViewOf::Journal ? first.journal : first.answers;
        const bool intent = firstRead == 0 && plan.Names(before);
        const bool appending = intent && first.state == IntentState::Appending;
        bool settled = firstRead == secondRead && firstBytes == secondBytes &&
                       std::all_of(listed.begin(), listed.end(), [&](const std::string& name) { return Contains(relisted, name); });
        if (appending) {
            if (static_cast<off_t>(view.bytes.size()) < plan.before)
                settled = false;
            else
                view.bytes.resize(static_cast<std::size_t>(plan.before));
        } else if (static_cast<off_t>(view.bytes.size()) != after.st_size) {
            settled = false;
        }
        std::vector<std::string> named = intent && !appending ? first.names : std::vector<std::string>{};
        std::sort(named.begin(), named.end());
        for (const std::string& name : listed) {
            if (Contains(named, name)) {
                view.inBytes.push_back(name);
                continue;
            }
            PendingResult result;
            const PendingReadOutcome read = ReadPendingResult(pendingFolder, name, result);
            if (read.kind == PendingRead::Damaged) view.damaged.push_back(name);
            if (read.kind == PendingRead::Gone) settled = false;
            if (read.kind == PendingRead::Failed) view.unreadable.push_back({name, read.error});
            if (read.kind != PendingRead::Whole || (of == ViewOf::Answers && result.answersLine.empty())) continue;
            view.pending.push_back(std::move(result));
        }
        view.settled = settled;
        if (settled) return view;
        std::this_thread::yield();
    }
    return view;
}

}  // namespace exam
