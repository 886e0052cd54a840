#include "core/test_status.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "core/exam_clock.h"
#include "core/exam_state.h"
#include "core/lab_group.h"
#include "core/pending.h"
#include "core/test_status_format.h"
#include "base/system_calls.h"
#include "tui/timer.h"

namespace exam {

namespace {

// The exam clock's counting (core/exam_clock.h): 17 ticks a counted second,
// 60 counted seconds a counted minute.
constexpr std::int64_t TicksPerCountedSecond = 17;
constexpr std::int64_t TicksPerCountedMinute = 60 * TicksPerCountedSecond;

// Machine ticks as whole seconds, rounded down.
constexpr std::int32_t SecondsOfTicks(std::int64_t ticks) {
    return static_cast<std::int32_t>(ticks * tui::TimerCountsPerTick / tui::TimerInputHz);
}
static_assert(SecondsOfTicks(15 * TicksPerCountedMinute) == 840 && SecondsOfTicks(30 * TicksPerCountedMinute) == 1680);

// The writer's name in the process's list of threads (ps -L, /proc/PID/task).
constexpr const char* StatusWriterName = "exam-status";

std::atomic<StatusWriteCall> writeCall{&::pwrite};

// What the program's line and the writer share. The writer holds it for as
// long as it runs, so it outlives a reset and the program's end alike.
struct StatusChannel {
    int fd = -1;
    int folder = -1;   // a copy of the pending folder's, for a removal left to the writer
    std::string name;

    std::mutex mutex;
    std::condition_variable wake;
    TestStatusBytes latest;  // the state to write next, when fresh
    bool fresh = false;
    bool writing = false;    // a write is under way
    bool ending = false;     // the result is committed, or the status let go of
    bool remove = false;     // the file is to go once the write under way is over
};

// Writes the latest state whenever there is one, in place at the file's
// start (every state is as long as the others), until the commit. Sleeps in
// between, so a waiting program has no wake-up of it. A commit that came
// while a write was under way leaves the removal to it: a share holds a
// file's other calls behind a write that hangs, and the program's line must
// not wait there.
void WriteStatuses(const std::shared_ptr<StatusChannel>& channel) {
    ::pthread_setname_np(::pthread_self(), StatusWriterName);
    TestStatusBytes bytes;
    bool remove = false;
    for (;;) {
        std::unique_lock lock(channel->mutex);
        channel->writing = false;
        channel->wake.wait(lock, [&] { return channel->fresh || channel->ending; });
        if (!channel->fresh) {
            remove = channel->remove;
            break;
        }
        bytes = channel->latest;
        channel->fresh = false;
        channel->writing = true;
        lock.unlock();
        // A failed write leaves the last state; the next one tries again.
        tui::RetryInterrupted([&] { return writeCall.load()(channel->fd, bytes.View().data(), bytes.Size(), 0); });
    }
    if (remove) ::unlinkat(channel->folder, channel->name.c_str(), 0);
    ::close(channel->fd);
    ::close(channel->folder);
}

// The writer takes no signal: the terminal's signals all reach the program's line.
bool StartWriter(const std::shared_ptr<StatusChannel>& channel) {
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    bool started = true;
    try {
        std::thread(WriteStatuses, channel).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

// The state of the program's line: the channel of the test's status and what
// stays the same for the whole test.
std::shared_ptr<StatusChannel> current;
int folderFd = -1;  // the pending folder, a copy of the caller's
std::string fileName;
TestStatus kept;

// Lets the writer go: it ends after the write it has in hand, and removes
// the file then when `remove` and a write was under way. Whether the file
// is the program line's to remove now: no write is under way, and none
// will be.
bool LetWriterGo(bool remove) {
    bool removeNow = false;
    {
        const std::lock_guard lock(current->mutex);
        current->ending = true;
        current->fresh = false;
        current->remove = remove && current->writing;
        removeNow = remove && !current->writing;
    }
    current->wake.notify_one();
    current.reset();
    return removeNow;
}

std::int32_t SecondsLeft() {
    if (ExamClock.TimeUp) return 0;
    const std::int64_t used = ExamClock.Minutes * TicksPerCountedMinute + ExamClock.Seconds * TicksPerCountedSecond +
                              ExamClock.Ticks;
    const std::int64_t left = ExamClock.TimeLimit * TicksPerCountedMinute - used;
    return left > 0 ? SecondsOfTicks(left) : 0;
}

}  // namespace

bool CreateTestStatus(int folder, std::string_view id, mode_t mode, std::int16_t section) {
    std::string name(id);
    name += PendingStatusSuffix;
    int fd = -1;
    {
        const LabGroupTaken group;
        fd = tui::RetryInterrupted([&] {
            return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
        });
    }
    if (fd < 0) return false;
    ::fchmod(fd, mode);  // the umask takes nothing
    return StartTestStatus(folder, name, fd, section);
}

bool StartTestStatus(int folder, std::string_view name, int fd, std::int16_t section) {
    ResetTestStatus();
    auto channel = std::make_shared<StatusChannel>();
    channel->fd = fd;
    channel->name = name;
    channel->folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    const int folderCopy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (channel->folder < 0 || folderCopy < 0 || !StartWriter(channel)) {
        ::unlinkat(folder, channel->name.c_str(), 0);
        ::close(fd);
        if (channel->folder >= 0) ::close(channel->folder);
        if (folderCopy >= 0) ::close(folderCopy);
        return false;
    }
    current = std::move(channel);
    folderFd = folderCopy;
    fileName = name;
    kept = TestStatus{};
    kept.section = section;
    kept.startedAt = std::time(nullptr);
    kept.limitSeconds = SecondsOfTicks(ExamClock.TimeLimit * TicksPerCountedMinute);
    // The first question comes next: a test that stops before it is shown
    // (a question file that cannot be read) leaves a status, not an empty file.
    NoteQuestionShown(1);
    return true;
}

void NoteQuestionShown(std::int16_t question) {
    if (!current) return;
    TestStatus status = kept;
    status.surname.Assign(Candidate.surname);
    status.className.Assign(Candidate.className);
    status.updatedAt = std::max(std::time(nullptr), status.startedAt);
    status.question = question;
    status.questionCount = QuestionCount;
    status.secondsLeft = std::min(SecondsLeft(), status.limitSeconds);
    const TestStatusBytes bytes = ComposeTestStatus(status);
    {
        const std::lock_guard lock(current->mutex);
        current->latest = bytes;
        current->fresh = true;
    }
    current->wake.notify_one();
}

void EndTestStatus() {
    if (!current) return;
    if (LetWriterGo(true)) {
        const LabGroupTaken group;  // removing from the folder, as making it there
        ::unlinkat(folderFd, fileName.c_str(), 0);
    }
    ::close(folderFd);
    folderFd = -1;
}

bool TestStatusKept() { return current != nullptr; }

void SetStatusWriteCall(StatusWriteCall call) { writeCall.store(call == nullptr ? &::pwrite : call); }

void ResetTestStatus() {
    if (!current) return;
    LetWriterGo(false);
    ::close(folderFd);
    folderFd = -1;
}

}  // namespace exam
