// The journal at every instant of an append: the program's own journal code
// (the start, the head, the tail and the close of one test) runs in a child
// that this test traces, and the child is ended as it enters its first,
// second, third ... system call, with SIGKILL (the call is not made) or with
// SIGHUP or SIGTERM (the call is made, and the program ends at its return;
// in the program these end it through its handlers, with nothing of the
// journal left to do). Whatever the instant, the journal holds its old bytes
// (end-of-file marks at its very end cut or not) with or without the whole
// new line after them, never a copy of part of them and never part of the
// line; a line not in the journal is in the test's committed file or was
// never committed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/journal.h"
#include "core/pending.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/support/system_call_tracer.h"
#include "base/cp866.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

const std::string Line(tui::Cp866("              Петров      9б  тема: 5  правильно   7 ,,балл: 3\r\n").view());

// One whole test's journal work; the child's exit status is its outcome.
int AppendOneLine() {
    exam::CandidateRecord candidate;
    candidate.surname.Assign(tui::Cp866("Петров").view());
    candidate.className.Assign(tui::Cp866("9б").view());
    if (const auto e = exam::OpenJournal().error) return e;
    exam::WriteJournalHead(candidate, 5);
    if (const auto e = exam::WriteJournalTail(7, 3).error) return e;
    return exam::CloseJournal().error;
}

struct Ended {
    bool beforeTheEnd = false;  // the child was ended; false: it finished first
    int status = 0;             // its wait status
};

// Runs the append in a traced child and sends it `signal` as it enters its
// `at`-th system call.
Ended EndAppendAt(int at, int signal) {
    const pid_t child = test_support::StartChild([] {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        return AppendOneLine();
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

struct JournalShape {
    const char* name;
    std::string before;
    std::string kept;     // the old bytes once the trailing marks are cut
    std::string lineEnd;  // what the program puts in front of its line
};

// How often the line counts for a reader without the lock: in the journal
// or in a committed file.
int Counted() {
    const int journal = ::open("ball.txt", O_RDONLY | O_CLOEXEC);
    const int pending = ::open("ball.d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const exam::PendingView view = exam::ReadPendingView(journal, pending, exam::ViewOf::Journal, 1 << 20);
    ::close(journal);
    ::close(pending);
    int count = 0;
    for (std::size_t at = view.bytes.find(Line); at != std::string::npos; at = view.bytes.find(Line, at + 1)) ++count;
    for (const exam::PendingResult& result : view.pending) count += result.journalLine == Line ? 1 : 0;
    return count;
}

struct EndSignal {
    const char* name;
    int signal;
};

TEST(JournalCrashTest, AtEveryInstantTheJournalHoldsTheOldLinesWithOrWithoutTheNewOne) {
    const test_support::TempFolder folder;
    const std::vector<JournalShape> shapes = {
        {"EndsInMarks", "first\r\nsecond\r\n\x1A\x1A", "first\r\nsecond\r\n", ""},
        {"MarksFollowedByALine", "first\r\n\x1A\x1A\x1A\x1A\x1Asecond\r\n", "first\r\n\x1A\x1A\x1A\x1A\x1Asecond\r\n", ""},
        {"EndsInAnUnendedLine", "first\r\nteacher", "first\r\nteacher", "\r\n"},
    };
    const std::vector<EndSignal> signals = {{"SIGKILL", SIGKILL}, {"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
    for (const JournalShape& shape : shapes) {
        for (const EndSignal& end : signals) {
            int at = 1;
            for (;; ++at) {
                SCOPED_TRACE(std::string(shape.name) + ", " + end.name + " at system call " + std::to_string(at));
                test_support::ResetEverything();
                std::filesystem::remove_all("ball.d");
                WriteFile("ball.txt", shape.before);
                const Ended ended = EndAppendAt(at, end.signal);
                const std::string after = ReadFile("ball.txt");
                const std::string recorded = shape.kept + shape.lineEnd + Line;
                EXPECT_TRUE(after == shape.before || after == shape.kept || after == recorded) << Shown(after);
                const int counted = Counted();
                EXPECT_LE(counted, 1) << "the line counts twice";
                if (after == recorded) {
                    EXPECT_EQ(counted, 1);
                }
                // Ended at the last call of all (the exit), or not reached by
                // the end at all: the test is over and its line recorded.
                if (WIFEXITED(ended.status)) {
                    EXPECT_EQ(WEXITSTATUS(ended.status), 0);
                    EXPECT_EQ(Shown(after), Shown(recorded));
                }
                if (!ended.beforeTheEnd) break;
                ASSERT_TRUE(WIFEXITED(ended.status) || (WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == end.signal))
                    << ended.status;
                ASSERT_LT(at, 500) << "the append never ends";
            }
            // The append makes system calls of its own: each was an instant.
            EXPECT_GT(at, 10) << shape.name << ", " << end.name;
        }
    }
}

}  // namespace
