/*
 * Forks children for the tests, gathers what they write through pipes and turns their wait status
 * into plain fields. RunInChild and RunTool keep one order: make the pipes, fork, close the
 * parent's write ends, read to the end, then wait. Waiting first could hang, as a child blocked on
 * a full pipe does not exit.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace test_support {

namespace {

// Reads the descriptors until each of them ends, into their texts; gives up
// after 30 s without a byte, so that a hung child fails its test instead of
// the whole run.
void ReadUntilClosed(std::vector<int> fds, const std::vector<std::string*>& texts) {
    std::vector<pollfd> watched;
    for (const int fd : fds) watched.push_back({fd, POLLIN, 0});
    std::size_t open = watched.size();
    while (open > 0 && ::poll(watched.data(), watched.size(), 30000) > 0) {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // Any event counts, not POLLIN alone: a hang-up may come as POLLHUP, and the read then
            // gives 0.
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            std::array<char, 4096> block{};
            const ssize_t got = ::read(watched[i].fd, block.data(), block.size());
            if (got > 0) {
                texts[i]->append(block.data(), static_cast<std::size_t>(got));
                continue;
            }
            ::close(watched[i].fd);
            // poll skips a negative descriptor, so a closed entry keeps its place and the rest
            // still match their texts by index.
            watched[i].fd = -1;
            --open;
        }
    }
    for (const pollfd& watch : watched)
        if (watch.fd >= 0) ::close(watch.fd);
}

}  // namespace

pid_t StartChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    // _exit keeps the child from flushing stdio buffers copied from the parent and from running
    // its exit handlers.
    if (child == 0) ::_exit(body());
    return child;
}

ChildOnTerminal StartChildOnTerminal(const std::function<int()>& body, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ChildOnTerminal child;
    child.pid = ::forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid == 0) ::_exit(body());
    if (child.pid < 0) child.master = -1;
    return child;
}

ChildEnd WaitForChild(pid_t child) {
    ChildEnd end;
    int status = 0;
    // waitpid would take 0 or -1 as a wait for other children, so such a pid gives the default
    // end.
    if (child <= 0 || ::waitpid(child, &status, 0) != child) return end;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

ChildEnd RunInChild(const std::function<int(int out)>& body) {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) return {};
    const pid_t child = StartChild([&] {
        ::close(ends[0]);
        return body(ends[1]);
    });
    ::close(ends[1]);
    // With the parent's write end closed, the child's exit can end the pipe.
    std::string written;
    ReadUntilClosed({ends[0]}, {&written});
    ChildEnd end = WaitForChild(child);
    end.written = std::move(written);
    return end;
}

void BecomeUser(uid_t user, gid_t group) {
    // Groups go first: once the user is changed, the process may no longer change them. Setting
    // the saved ids too leaves no way back.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0)
        ::_exit(98);
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::function<void()>& inChild) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here until the exec.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::array<int, 2> out{}, err{};
    // These descriptors close at exec, while their dup2 copies stay open as 1 and 2.
    if (::pipe2(out.data(), O_CLOEXEC) != 0) return {};
    if (::pipe2(err.data(), O_CLOEXEC) != 0) return {};
    const pid_t child = StartChild([&] {
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (inChild) inChild();
        ::execv(argv[0], argv.data());
        return 127;
    });
    ::close(out[1]);
    ::close(err[1]);
    ToolRun run;
    ReadUntilClosed({out[0], err[0]}, {&run.out, &run.err});
    const ChildEnd end = WaitForChild(child);
    // Signal 9 gives 137; a child never started gives -1.
    run.status = end.exited ? end.status : end.signal != 0 ? 128 + end.signal : -1;
    return run;
}

ToolRun RunShellLine(const std::string& line, const std::string& programsFolder) {
    if (programsFolder.empty()) return RunTool("/bin/sh", {"-c", line});
    return RunTool("/bin/sh", {"-c", "PATH=" + ShellQuoted(programsFolder) + ":\"$PATH\"; export PATH; " + line});
}

std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char ch : text) {
        // A quote closes the text, adds an escaped quote and opens it again: it's becomes
        // 'it'\''s'.
        if (ch == '\'') quoted += "'\\''";
        else quoted += ch;
    }
    return quoted + "'";
}

}  // namespace test_support
