// The tests' one way to run a child process: a body of the test's own in a
// forked child (one at a time, or many started together and waited for), and
// a program run as a teacher runs a tool from a shell.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

// How a child process ended, and what it wrote into the pipe it was given.
struct ChildEnd {
    bool exited = false;  // false: killed by `signal`, or never started
    int status = -1;
    int signal = 0;
    std::string written;
};

// Starts `body` in a child process, which ends with the status `body`
// returns; -1 when no child could be made.
pid_t StartChild(const std::function<int()>& body);
// Waits for a child StartChild made and tells how it ended.
ChildEnd WaitForChild(pid_t child);

// Runs `body` in a child process and waits for it; `body` gets the write end
// of a pipe whose bytes come back in `written`.
ChildEnd RunInChild(const std::function<int(int out)>& body);

struct ToolRun {
    int status = -1;  // the exit status; 128 + N when killed by signal N
    std::string out;
    std::string err;
};

// Runs `program` with `args` in the current directory, with no standard
// input, its standard output and error kept. `inChild`, when given, runs in
// the child just before the program starts (to set a resource limit, say).
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::function<void()>& inChild = {});

}  // namespace test_support
