// A program on the master side of an 80x25 pseudo-terminal, for the
// benchmarks that drive the real program as a student's terminal would:
// spawned with the environment asked for, written to, read from.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pty_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Environment = std::vector<std::pair<const char*, const char*>>;

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::exit(1);
}

// The program on the master side of a pseudo-terminal.
class Program {
public:
    // `environment`: variables to set (a null value removes one).
    Program(const fs::path& program, const fs::path& folder, const Environment& environment) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        // Made before the fork: the child does nothing but what is safe
        // after a fork in a program with threads.
        const std::vector<std::string> variables = Variables(environment);
        std::vector<char*> envp;
        for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        spawned_ = Clock::now();
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) Fail("forkpty failed");
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0) std::_Exit(126);
            ::execve(program.c_str(), argv, envp.data());
            std::_Exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    Clock::time_point Spawned() const { return spawned_; }

    void Write(std::string_view bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write to the pty failed");
    }

    // Reads what is there within `wait`; false when nothing came (or the
    // program has closed the terminal).
    bool Read(std::chrono::milliseconds wait) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return false;
        char chunk[65536];
        const ssize_t got = ::read(master_, chunk, sizeof chunk);
        if (got <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    // Reads until the output since `from` holds `text`; the time it came.
    Clock::time_point WaitFor(std::string_view text, std::size_t from, std::chrono::seconds limit = 10s) {
        const auto until = Clock::now() + limit;
        while (output_.find(text, from) == std::string::npos) {
            if (Clock::now() > until) Fail("the program did not show what was waited for");
            Read(100ms);
        }
        return Clock::now();
    }

    // Reads until nothing has come for `quiet`.
    void Settle(std::chrono::milliseconds quiet = 300ms) {
        while (Read(quiet)) {
        }
    }

    std::size_t OutputSize() const { return output_.size(); }

    // Waits for the end, reading meanwhile; the child's resource use.
    rusage WaitForEnd(int& status, std::chrono::seconds limit = 10s) {
        const auto until = Clock::now() + limit;
        rusage use{};
        while (Clock::now() < until) {
            const pid_t done = ::wait4(pid_, &status, WNOHANG, &use);
            if (done == pid_) {
                ended_ = true;
                return use;
            }
            Read(20ms);
        }
        Fail("the program did not end");
    }

private:
    // This process's environment with the changes made.
    static std::vector<std::string> Variables(const Environment& changes) {
        std::vector<std::string> variables;
        const auto changed = [&](std::string_view variable) {
            for (const auto& [name, value] : changes)
                if (variable.starts_with(std::string(name) + "=")) return true;
            return false;
        };
        for (char** v = environ; *v; ++v)
            if (!changed(*v)) variables.emplace_back(*v);
        for (const auto& [name, value] : changes)
            if (value) variables.push_back(std::string(name) + "=" + value);
        return variables;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    Clock::time_point spawned_;
    std::string output_;
};

// A fresh temporary folder with the question files of `banks` and an empty journal.
inline fs::path MakeFolder(const fs::path& banks) {
    std::string pattern = (fs::temp_directory_path() / "exam-pty-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
    const fs::path folder = pattern;
    for (const auto& entry : fs::directory_iterator(banks))
        if (entry.path().filename().string().rfind("vopros", 0) == 0) fs::copy_file(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "ball.txt").flush();
    return folder;
}

}  // namespace pty_bench
