/*
 * Forks a child with its standard streams on /dev/null and two pipes, drains both pipes until each
 * ends, then reaps the child and folds its wait status into one number. Both are read in one poll
 * loop because a child blocked on a full error pipe would never finish the output the parent was
 * waiting for.
 */
#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace test_support {

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::function<void()>& inChild) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Close-on-exec drops the child's original pipe ends at execv; the copies dup2 makes lack the
    // flag, so descriptors 1 and 2 stay open.
    std::array<int, 2> out{}, err{};
    if (::pipe2(out.data(), O_CLOEXEC) != 0) return {};
    if (::pipe2(err.data(), O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (inChild) inChild();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ToolRun run;
    std::array<pollfd, 2> watched{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    std::array<std::string*, 2> texts{&run.out, &run.err};
    int open = 2;
    while (open > 0 && ::poll(watched.data(), watched.size(), 30000) > 0) {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // A hang-up may come without POLLIN, so whatever was reported leads to a read, and its
            // 0 marks the end.
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            std::array<char, 4096> block{};
            const ssize_t got = ::read(watched[i].fd, block.data(), block.size());
            if (got > 0) {
                texts[i]->append(block.data(), static_cast<std::size_t>(got));
                continue;
            }
            ::close(watched[i].fd);
            // poll skips negative descriptors, and the closing loop below does too.
            watched[i].fd = -1;
            --open;
        }
    }
    for (const pollfd& watch : watched)
        if (watch.fd >= 0) ::close(watch.fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit 3 gives 3, SIGKILL (9) gives 137; 127 also stands for a failed execv.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return run;
}

}  // namespace test_support
