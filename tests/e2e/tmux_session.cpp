#include "tests/e2e/tmux_session.h"

#include <unistd.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

namespace {


std::atomic<int> sessionsMade{0};

// A private socket name per session: the process id tells tests apart that
// run side by side, the count the sessions of one test.
std::string NewSocketName() { return "exam-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++sessionsMade); }

}  // namespace

bool TmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string RunShell(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
    const int result = ::pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char ch : text) {
        if (ch == '\'') quoted += "'\\''";
        else quoted += ch;
    }
    return quoted + "'";
}

TmuxSession::TmuxSession(const std::filesystem::path& folder, const std::string& command, int columns, int rows)
    : socket_(NewSocketName()) {
    int status = 0;
    RunShell(Tmux() + " new-session -d -s exam -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                 " -c " + ShellQuoted(folder.string()) + " " + ShellQuoted(command) + " 2>&1",
             &status);
    started_ = status == 0;
}

TmuxSession::~TmuxSession() { std::system((Tmux() + " kill-server >/dev/null 2>&1").c_str()); }

// -u: the pane's text comes back as UTF-8 whatever the locale of the tests;
// -f /dev/null: no one's own tmux settings change the pane.
std::string TmuxSession::Tmux() const { return "tmux -u -f /dev/null -L " + socket_; }

void TmuxSession::Command(const std::string& arguments) const {
    std::system((Tmux() + " " + arguments + " >/dev/null 2>&1").c_str());
}

void TmuxSession::SendKey(const std::string& key, int times) const {
    Command("send-keys -t exam -N " + std::to_string(times) + " " + ShellQuoted(key));
}

void TmuxSession::SendLiteral(std::string_view bytes) const {
    Command("send-keys -t exam -l -- " + ShellQuoted(bytes));
}

void TmuxSession::Click(int column, int row) const {
    // The SGR mouse report of a left press and its release.
    const std::string cell = std::to_string(column) + ";" + std::to_string(row);
    SendLiteral("\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");
}

std::string TmuxSession::Capture() const { return RunShell(Tmux() + " capture-pane -p -t exam 2>/dev/null"); }

std::string TmuxSession::CaptureWithColours() const {
    return RunShell(Tmux() + " capture-pane -p -e -t exam 2>/dev/null");
}

std::string TmuxSession::Row(const std::string& screen, int row) {
    std::size_t from = 0;
    for (int r = 1; r < row; ++r) {
        from = screen.find('\n', from);
        if (from == std::string::npos) return {};
        ++from;
    }
    const std::size_t to = screen.find('\n', from);
    return screen.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string TmuxSession::Display(const std::string& format) const {
    return RunShell(Tmux() + " display -p -t exam " + ShellQuoted(format) + " 2>/dev/null");
}

::testing::AssertionResult TmuxSession::WaitForScreen(const std::string& what,
                                                      const std::function<bool(const std::string&)>& ready,
                                                      std::chrono::milliseconds deadline) {
    std::string previous;
    bool previousReady = false;
    const bool seen = WaitUntil(
        [&] {
            lastScreen_ = Capture();
            const bool now = ready(lastScreen_);
            const bool steady = now && previousReady && lastScreen_ == previous;
            previous = lastScreen_;
            previousReady = now;
            return steady;
        },
        deadline);
    if (seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << deadline.count() << " ms for " << what
                                         << "; the screen was:\n"
                                         << lastScreen_;
}

::testing::AssertionResult TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds deadline) {
    const std::string wanted(text);
    return WaitForScreen("\"" + wanted + "\"",
                         [&](const std::string& screen) { return screen.find(wanted) != std::string::npos; },
                         deadline);
}

::testing::AssertionResult TmuxSession::WaitForTextGone(std::string_view text, std::chrono::milliseconds deadline) {
    const std::string unwanted(text);
    return WaitForScreen("\"" + unwanted + "\" to go",
                         [&](const std::string& screen) { return screen.find(unwanted) == std::string::npos; },
                         deadline);
}

}  // namespace e2e
