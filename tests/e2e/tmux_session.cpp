/*
 * Drives a terminal program inside a private tmux server by running tmux command lines through the
 * shell. The constructor starts the detached session, and each later call builds its line from the
 * same prefix, which carries the socket name, so it reaches that server and no other. Input goes
 * in through send-keys and the screen comes back as text from capture-pane. The waits poll that
 * text and keep the latest capture in the object, for a failure message or a later look.
 */
#include "tests/e2e/tmux_session.h"

#include <unistd.h>

#include <atomic>

#include "tests/support/child_process.h"

namespace e2e {

namespace {

std::atomic<int> sessionsMade{0};

// A private socket name per session: the process id tells tests apart that
// run side by side, the count the sessions of one test.
std::string NewSocketName() { return "exam-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++sessionsMade); }

}  // namespace

bool TmuxAvailable() {
    int status = -1;
    RunShell("tmux -V >/dev/null 2>&1", &status);
    return status == 0;
}

std::string RunShell(const std::string& command, int* status) {
    test_support::ToolRun run = test_support::RunShellLine(command);
    // The shell's own complaints go where they went before: to the test's
    // standard error.
    if (!run.err.empty()) static_cast<void>(::write(2, run.err.data(), run.err.size()));
    if (status) *status = run.status;
    while (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    // A member of a local is not moved by a plain return, so without the move the output would be
    // copied.
    return std::move(run.out);
}

TmuxSession::TmuxSession(const std::filesystem::path& folder, const std::string& command, int columns, int rows)
    : socket_(NewSocketName()) {
    int status = 0;
    RunShell(Tmux() + " new-session -d -s exam -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                 " -c " + ShellQuoted(folder.string()) + " " + ShellQuoted(command) + " 2>&1",
             &status);
    // With -d the tmux client returns once the session is made, so this tells whether tmux started
    // it, not how the command in the pane fared.
    started_ = status == 0;
}

TmuxSession::~TmuxSession() { RunShell(Tmux() + " kill-server >/dev/null 2>&1"); }

// -u: the pane's text comes back as UTF-8 whatever the locale of the tests;
// -f /dev/null: no one's own tmux settings change the pane.
std::string TmuxSession::Tmux() const { return "tmux -u -f /dev/null -L " + socket_; }

void TmuxSession::Command(const std::string& arguments) const {
    RunShell(Tmux() + " " + arguments + " >/dev/null 2>&1");
}

void TmuxSession::SendKey(const std::string& key, int times) const {
    Command("send-keys -t exam -N " + std::to_string(times) + " " + ShellQuoted(key));
}

// With -l tmux looks up no key names, so "Enter" is typed as five letters; the -- lets the bytes
// begin with a dash.
void TmuxSession::SendLiteral(std::string_view bytes) const {
    Command("send-keys -t exam -l -- " + ShellQuoted(bytes));
}

void TmuxSession::Click(int column, int row) const {
    // The SGR mouse report of a left press and its release.
    const std::string cell = std::to_string(column) + ";" + std::to_string(row);
    SendLiteral("\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");
}

// RunShell drops the line ends at the tail, so blank rows at the bottom of the pane are missing
// from the text; Row gives an empty string for them.
std::string TmuxSession::Capture() const { return RunShell(Tmux() + " capture-pane -p -t exam 2>/dev/null"); }

std::string TmuxSession::CaptureWithColours() const {
    return RunShell(Tmux() + " capture-pane -p -e -t exam 2>/dev/null");
}

// Skips row - 1 line ends, then cuts at the next one or at the end of the text. For "ab\ncd\nef"
// and row 2, from becomes 3 and to is 5, which gives "cd".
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
            // If the polls give A, B, B and all are ready, the third one succeeds. A screen that
            // is not ready in between starts the count again.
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
    // Text that was never on the screen counts as gone, so wait for it to appear first where that
    // matters.
    const std::string unwanted(text);
    return WaitForScreen("\"" + unwanted + "\" to go",
                         [&](const std::string& screen) { return screen.find(unwanted) == std::string::npos; },
                         deadline);
}

}  // namespace e2e
