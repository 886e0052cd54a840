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
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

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

Ended EndAt(int at, int signal, bool answers) {
    const pid_t child = test_support::StartChild([answers] {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        return CommitAndMerge(answers);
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
                    const Ended ended = EndAt(at, end.signal, answers);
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

}  // namespace
