/*
 * Steps a traced process from one system-call stop to the next with ptrace, handing entries and
 * returns to a callback until that lets go or the process is gone. FollowSystemCalls needs the
 * process already stopped; Seize brings a running one to that state by attaching, interrupting and
 * waiting for the stop. Linux ties a traced process to the thread that attached, so both calls
 * belong on one thread.
 */
#include "tests/support/system_call_tracer.h"

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <csignal>

namespace test_support {

Followed FollowSystemCalls(pid_t pid, const std::function<Next(const SystemCall&)>& decide) {
    Followed followed;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD);
    // Kept across rounds because the exit record carries no call number: a return reports the one
    // noted at its entry.
    std::uint64_t number = 0;
    int deliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0) return followed;
        deliver = 0;
        int status = 0;
        if (::waitpid(pid, &status, __WALL) != pid) return followed;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            followed.status = status;
            return followed;
        }
        if (!WIFSTOPPED(status)) continue;
        const int signal = WSTOPSIG(status);
        // TRACESYSGOOD sets bit 7 in system-call stops: SIGTRAP is 5, so they read 0x85, and a
        // plain 5 is something else.
        if (signal != (SIGTRAP | 0x80)) {
            // A signal for the process (passed on), or a stop of the tracer's own.
            if ((status >> 16) == 0 && signal != SIGSTOP) deliver = signal;
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
        SystemCall call;
        call.entering = info.op == PTRACE_SYSCALL_INFO_ENTRY;
        if (call.entering) {
            number = info.entry.nr;
            for (std::size_t i = 0; i < call.args.size(); ++i) call.args[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            call.result = info.exit.rval;
        } else {
            continue;
        }
        call.number = number;
        if (decide(call) == Next::LetGo) {
            ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
            followed.letGo = true;
            return followed;
        }
    }
}

bool Seize(pid_t pid) {
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, 0) != 0) return false;
    if (::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status);
}

}  // namespace test_support
