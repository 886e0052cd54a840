// The tests' one way to run a child process: a body of the test's own in a
// forked child (one at a time, or many started together and waited for), the
// same on a pseudo-terminal of its own, a program run as a teacher runs a
// tool from a shell, and a command line run by the shell.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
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

// A child on a pseudo-terminal of its own: the terminal's master side, and
// the child, whose controlling terminal and standard input, output and error
// are the other side. pid -1 (and no master) when none could be made.
struct ChildOnTerminal {
    pid_t pid = -1;
    int master = -1;
};
// Starts `body` as StartChild does, on a new terminal of `columns` x `rows`
// cells (0 x 0: the size a new terminal has).
ChildOnTerminal StartChildOnTerminal(const std::function<int()>& body, int columns = 0, int rows = 0);

// Runs `body` in a child process and waits for it; `body` gets the write end
// of a pipe whose bytes come back in `written`.
ChildEnd RunInChild(const std::function<int(int out)>& body);

// In a child of a test run as root: becomes the user `user` of the group
// `group` for good, with no other groups, as a student or another user
// logged in; ends the child with status 98 where it cannot.
void BecomeUser(uid_t user, gid_t group);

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

// Runs a command line with /bin/sh -c, as RunTool runs a program: for the
// commands a test composes for the shell, or that a tool prints to be run.
// `programsFolder`, when given, is searched first for the programs the line
// names, as where the tools are installed.
ToolRun RunShellLine(const std::string& line, const std::string& programsFolder = {});

// Quotes a text for the shell: the whole text between single quotes.
std::string ShellQuoted(std::string_view text);

}  // namespace test_support
