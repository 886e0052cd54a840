// Following a process's system calls as its tracer, to end or stop it at a
// chosen instant: the journal's tests end the program's own journal code at
// each call of an append, and stop a student's program just as it holds
// the journal's lock. The tracer must be the process's parent (which it
// traces after PTRACE_TRACEME and a stop) or root (Seize).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>

namespace test_support {

struct SystemCall {
    bool entering = false;               // at the call's entry; else at its return
    std::uint64_t number = 0;            // SYS_..., also at the return
    std::array<std::uint64_t, 6> args{};  // at the entry
    std::int64_t result = 0;             // at the return
};

// After a call: go on to the next, or let the process go (any signal sent
// to it meanwhile then takes effect: SIGKILL before the call it entered, any
// other at its return).
enum class Next { Go, LetGo };

struct Followed {
    bool letGo = false;  // false: the process ended first
    int status = 0;      // its wait status then
};

// Traces `pid`, stopped under this tracer, calling `decide` at each entry
// and return of a system call until it says LetGo or the process ends.
Followed FollowSystemCalls(pid_t pid, const std::function<Next(const SystemCall&)>& decide);

// Attaches to the running process `pid` and stops it for FollowSystemCalls.
bool Seize(pid_t pid);

}  // namespace test_support
