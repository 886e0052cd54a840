// The commit and the merge at every instant: a child commits its result
// (the temporary made with its room, written, renamed) and merges the
// pending results under the exclusive lock, as the program does at the end
// of a test; this test traces it and ends it as it enters its first,
// second, third ... system call, with SIGKILL (the call is not made) or
// with SIGHUP or SIGTERM (the call is made, the child ends at its return).
// At every instant the view of a reader without the lock counts each
// result once or, when the child had not committed yet, counts only the
// classmate's; and the next holder's merge leaves the journal and the
// answers record with every committed line exactly once, after the old
// bytes (trailing marks cut), and the folder with nothing pending.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exam_state.h"
#include "core/journal.h"
#include "core/pending.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/system_call_tracer.h"
#include "base/cp866.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

const std::string Line(tui::Cp866("              Петров      9б  тема: 5  правильно   7 ,,балл: 3\r\n").view());
const std::string Answers(tui::Cp866("03.01.2027 10:00:00                Петров      9б  тема: 5  ответы: 1:2+  время вышло: нет  "
                                     "затрачено: 1:00  контрольная сумма: 0A0B0C0D\r\n")
                              .view());
const std::string Classmate(tui::Cp866("              Иванов      9б  тема: 2  правильно  10 ,,балл: 5\r\n").view());
const std::string ClassmateAnswers(tui::Cp866("03.01.2027 09:59:00                Иванов      9б  тема: 2  ответы: 1:1+  время вышло: нет  "
                                              "затрачено: 1:00  контрольная сумма: 0A0B0C0D\r\n")
                                       .view());
const std::string ClassmateId = "1000000000.M000001P1R00000001.seat1";

const std::string Folder(exam::PendingFolderName);

struct Files {
    int pending = -1;
    int journal = -1;
    int answers = -1;
    int lesson = -1;
    ~Files() {
        for (const int fd : {pending, journal, answers, lesson})
            if (fd >= 0) ::close(fd);
    }
};

// Opens the lesson's files as a holder does; false when the lock is not free.
bool OpenAndLock(Files& files, bool answers) {
    files.pending = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    files.lesson = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    files.journal = ::open("ball.txt", O_RDWR | O_APPEND | O_CLOEXEC);
    if (answers) files.answers = ::open("otvety.txt", O_RDWR | O_APPEND | O_CLOEXEC);
    return ::flock(files.journal, LOCK_EX | LOCK_NB) == 0;
}

exam::MergeOutcome MergeWith(const Files& files) {
    exam::MergeFiles merge;
    merge.pendingFolder = files.pending;
    merge.journal = files.journal;
    merge.answers = files.answers;
    merge.lessonFolder = files.lesson;
    merge.journalName = exam::JournalName;
    return exam::MergePending(merge);
}

// What the program does at the end of a test; the exit status is 0 when
// the result was committed and merged.
int CommitAndMerge(bool answers) {
    const int pending = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const exam::PendingId id = exam::MakePendingId();
    const int temporary = exam::CreatePendingTemporary(pending, id, 0640);
    if (temporary < 0) return 10;
    if (exam::CommitPending(pending, temporary, id, answers ? Line + Answers : Line) != 0) return 11;
    ::close(temporary);
    ::close(pending);
    Files files;
    if (!OpenAndLock(files, answers)) return 12;
    const exam::MergeOutcome outcome = MergeWith(files);
    return outcome.error == 0 && outcome.merged == 2 && outcome.left == 0 ? 0 : 13;
}

struct Ended {
    bool beforeTheEnd = false;  // the child was ended; false: it finished first
    int status = 0;
};

// Runs `body` in a child traced from its start, and ends it with `signal`
// as it enters its `at`-th system call.
Ended EndAt(int at, int signal, const std::function<int()>& body) {
    const pid_t child = test_support::StartChild([&body] {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        return body();
    });
    if (child < 0) return {};
    int status = 0;
    ::waitpid(child, &status, 0);
    int calls = 0;
    const test_support::Followed followed =
        test_support::FollowSystemCalls(child, [&](const test_support::SystemCall& call) {
            if (!call.entering || ++calls < at) return test_support::Next::Go;
            ::kill(child, signal);
            return test_support::Next::LetGo;
        });
    Ended ended{followed.letGo, followed.status};
    if (followed.letGo) ::waitpid(child, &ended.status, 0);
    return ended;
}

int Count(const std::string& bytes, const std::string& line) {
    int n = 0;
    for (std::size_t at = bytes.find(line); at != std::string::npos; at = bytes.find(line, at + 1)) ++n;
    return n;
}

// Whether the child's result was committed: its file is there, or its line
// went into the journal (the merge then removes the file).
bool Committed() {
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
        const std::string name = entry.path().filename().string();
        if (!exam::CommittedId(name).empty() && name.find(ClassmateId) != 0) return true;
    }
    return Count(ReadFile("ball.txt"), Line) > 0;
}

// The view without the lock: how often `line` counts, in the file or pending.
int Viewed(const char* file, exam::ViewOf of, const std::string& line) {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    const int pending = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const exam::PendingView view = exam::ReadPendingView(fd, pending, of, 1 << 20);
    ::close(fd);
    ::close(pending);
    EXPECT_EQ(view.error, 0);
    EXPECT_TRUE(view.settled);
    EXPECT_TRUE(view.damaged.empty());
    int n = Count(view.bytes, line);
    for (const exam::PendingResult& result : view.pending)
        n += (of == exam::ViewOf::Journal ? result.journalLine : result.answersLine) == line ? 1 : 0;
    return n;
}

std::string Shown(const std::string& bytes) {
    std::string shown;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += ch;
        } else {
            constexpr char Hex[] = "0123456789ABCDEF";
            shown += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 0xF];
        }
    }
    return shown;
}

struct Shape {
    const char* name;
    std::string before;
    std::string kept;  // what stays of it once lines follow
};

struct EndSignal {
    const char* name;
    int signal;
};

TEST(PendingCrashTest, AtEveryInstantEachResultCountsOnceAndTheNextMergeRecordsItOnce) {
    const test_support::TempFolder folder;
    const std::vector<Shape> shapes = {
        {"EndsInMarks", "first\r\nsecond\r\n\x1A\x1A", "first\r\nsecond\r\n"},
        {"MarksFollowedByALine", "first\r\n\x1A\x1A\x1A\x1A\x1Asecond\r\n", "first\r\n\x1A\x1A\x1A\x1A\x1Asecond\r\n"},
        {"EndsInAnUnendedLine", "first\r\nteacher", "first\r\nteacher\r\n"},
    };
    const std::vector<EndSignal> signals = {{"SIGKILL", SIGKILL}, {"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
    for (const bool answers : {true, false}) {
        for (const Shape& shape : shapes) {
            for (const EndSignal& end : signals) {
                int at = 1;
                for (;; ++at) {
                    SCOPED_TRACE(std::string(shape.name) + (answers ? " with answers, " : ", ") + end.name +
                                 " at system call " + std::to_string(at));
                    std::filesystem::remove_all(Folder);
                    ASSERT_EQ(::mkdir(Folder.c_str(), 0770), 0);
                    WriteFile("ball.txt", shape.before);
                    ::unlink("otvety.txt");
                    if (answers) WriteFile("otvety.txt", shape.before);
                    // A classmate's result, committed and not merged yet.
                    {
                        const int pending = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                        const int temporary = exam::CreatePendingTemporary(pending, ClassmateId, 0640);
                        ASSERT_EQ(exam::CommitPending(pending, temporary, ClassmateId,
                                                      answers ? Classmate + ClassmateAnswers : Classmate),
                                  0);
                        ::close(temporary);
                        ::close(pending);
                    }
                    const Ended ended = EndAt(at, end.signal, [answers] { return CommitAndMerge(answers); });
                    const bool committed = Committed();
                    // The journal itself never holds a part of a line past its old bytes.
                    const std::string journal = ReadFile("ball.txt");
                    const std::vector<std::string> whole = {
                        shape.before, shape.kept, shape.kept + Classmate, shape.kept + Classmate + Line};
                    EXPECT_NE(std::find(whole.begin(), whole.end(), journal), whole.end()) << Shown(journal);
                    // The reader's view, at this instant.
                    EXPECT_EQ(Viewed("ball.txt", exam::ViewOf::Journal, Classmate), 1);
                    EXPECT_EQ(Viewed("ball.txt", exam::ViewOf::Journal, Line), committed ? 1 : 0);
                    if (answers) {
                        EXPECT_EQ(Viewed("otvety.txt", exam::ViewOf::Answers, ClassmateAnswers), 1);
                        EXPECT_EQ(Viewed("otvety.txt", exam::ViewOf::Answers, Answers), committed ? 1 : 0);
                    }
                    // The next holder.
                    {
                        Files files;
                        ASSERT_TRUE(OpenAndLock(files, answers));
                        const exam::MergeOutcome outcome = MergeWith(files);
                        EXPECT_EQ(outcome.error, 0);
                        EXPECT_FALSE(outcome.stuck);
                    }
                    const std::string mine = committed ? Line : "";
                    EXPECT_EQ(Shown(ReadFile("ball.txt")), Shown(shape.kept + Classmate + mine));
                    if (answers) {
                        EXPECT_EQ(Shown(ReadFile("otvety.txt")),
                                  Shown(shape.kept + ClassmateAnswers + (committed ? Answers : "")));
                    }
                    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
                        const std::string name = entry.path().filename().string();
                        EXPECT_TRUE(name.ends_with(".tmp") || name == "merge.new") << "left: " << name;
                    }
                    if (WIFEXITED(ended.status)) {
                        EXPECT_EQ(WEXITSTATUS(ended.status), 0);
                        EXPECT_TRUE(committed);
                    }
                    if (!ended.beforeTheEnd) break;
                    ASSERT_TRUE(WIFEXITED(ended.status) ||
                                (WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == end.signal))
                        << ended.status;
                    ASSERT_LT(at, 1000) << "the commit and merge never end";
                }
                EXPECT_GT(at, 25) << shape.name << ", " << end.name;
            }
        }
    }
}

#if defined(__x86_64__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_AARCH64;
#endif

// Makes every flock() of this process fail with ENOLCK, as on a share
// without a lock service (a seccomp filter, kept for the process's life).
bool RefuseLocks() {
    constexpr auto At = [](std::size_t offset) { return static_cast<std::uint32_t>(offset); };
    std::array<sock_filter, 7> filter{{
        {BPF_LD | BPF_W | BPF_ABS, 0, 0, At(offsetof(seccomp_data, arch))},
        {BPF_JMP | BPF_JEQ | BPF_K, 1, 0, ThisArchitecture},  // another architecture's call: allowed
        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
        {BPF_LD | BPF_W | BPF_ABS, 0, 0, At(offsetof(seccomp_data, nr))},
        {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, At(SYS_flock)},
        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)},
        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
    }};
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The program's own journal code for one finished test (its start, the
// head, the tail and the close) where the file system keeps no locks; the
// exit status is 0 when the result is recorded.
int FinishWithoutLocks() {
    if (!RefuseLocks()) return 20;
    exam::ResetJournal();
    exam::CandidateRecord candidate;
    candidate.surname.Assign(tui::Cp866("Петров").view());
    candidate.className.Assign(tui::Cp866("9б").view());
    if (exam::OpenJournal().Failed()) return 21;
    exam::WriteJournalHead(candidate, 5);
    if (exam::WriteJournalTail(7, 3).Failed()) return 22;
    return exam::CloseJournal().Failed() ? 23 : 0;
}

// How often `line` is committed in the pending folder.
int CommittedTimes(const std::string& line) {
    int n = 0;
    const int pending = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> names;
    EXPECT_EQ(exam::ListCommitted(pending, names), 0);
    for (const std::string& name : names) {
        exam::PendingResult result;
        if (exam::ReadPendingResult(pending, name, result).kind == exam::PendingRead::Whole && result.journalLine == line) ++n;
    }
    ::close(pending);
    return n;
}

// Where the file system keeps no locks, no merge can run: the program's line
// goes straight into the journal. Ended at each of its system calls, at
// every instant its result counts at most once in the reader's view (once
// when the program finished), and a teacher's merge made later where locks
// work never puts it in a second time; a leftover ".tmp" counts for nothing.
TEST(PendingCrashTest, WithoutLocksAtEveryInstantTheResultCountsAtMostOnce) {
    const test_support::TempFolder folder;
    // The line the program writes, from a run to its end.
    WriteFile("ball.txt", "");
    ASSERT_EQ(test_support::RunInChild([](int) { return FinishWithoutLocks(); }).status, 0);
    const std::string line = ReadFile("ball.txt");
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(CommittedTimes(line), 0);

    const std::vector<EndSignal> signals = {{"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}};
    for (const EndSignal& end : signals) {
        int at = 1;
        for (;; ++at) {
            SCOPED_TRACE(std::string(end.name) + " at system call " + std::to_string(at));
            std::filesystem::remove_all(Folder);
            WriteFile("ball.txt", Classmate);
            const Ended ended = EndAt(at, end.signal, [] { return FinishWithoutLocks(); });
            const bool there = std::filesystem::exists(Folder);
            const int recorded = Count(ReadFile("ball.txt"), line) + (there ? CommittedTimes(line) : 0);
            EXPECT_LE(recorded, 1) << Shown(ReadFile("ball.txt"));
            if (there) {
                EXPECT_EQ(Viewed("ball.txt", exam::ViewOf::Journal, line), recorded);
                Files files;
                ASSERT_TRUE(OpenAndLock(files, false));
                EXPECT_EQ(MergeWith(files).error, 0);
            }
            EXPECT_EQ(Shown(ReadFile("ball.txt")), Shown(Classmate + (recorded > 0 ? line : "")));
            if (WIFEXITED(ended.status)) {
                EXPECT_EQ(WEXITSTATUS(ended.status), 0);
                EXPECT_EQ(recorded, 1);
            }
            if (!ended.beforeTheEnd) break;
            ASSERT_LT(at, 1000) << "the test's end never ends";
        }
        EXPECT_GT(at, 15) << end.name;
    }
}

}  // namespace
