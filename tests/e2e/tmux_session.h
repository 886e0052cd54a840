// A tmux server of its own for one end-to-end test: one detached session
// whose only pane runs a shell command in a given folder, at a given size.
// The test types into the pane, clicks in it, reads its screen and polls it
// until something appears. Every session has a private socket, so tests can
// run side by side; the destructor ends the server and all it still runs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace e2e {

using namespace std::chrono_literals;

// How long a wait polls before it fails with the screen it last saw.
using test_support::DefaultDeadline;
using test_support::WaitUntil;

// True when a tmux binary can be run; tests skip themselves otherwise.
bool TmuxAvailable();

// Runs a shell command line and gives its standard output, trailing line ends
// dropped. The exit status goes to `status` when given.
std::string RunShell(const std::string& command, int* status = nullptr);

using test_support::ShellQuoted;

class TmuxSession {
public:
    // Starts the server and the session; `command` is run by the shell in
    // `folder`. The pane is `columns` x `rows` cells.
    TmuxSession(const std::filesystem::path& folder, const std::string& command, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool Started() const { return started_; }
    const std::string& Socket() const { return socket_; }

    // Key names as tmux knows them ("Enter", "Left", "C-c", "Q"), each
    // pressed `times` times.
    void SendKey(const std::string& key, int times = 1) const;
    // Bytes typed into the pane as they stand (UTF-8 text, escape sequences).
    void SendLiteral(std::string_view bytes) const;
    // A left click (press and release) on a cell, 1-based, column first.
    void Click(int column, int row) const;

    // The screen as text, one line a row (trailing blanks dropped by tmux).
    std::string Capture() const;
    // The same with the colour escapes of every cell.
    std::string CaptureWithColours() const;
    // One row of the screen (1-based), as the glyphs of that row.
    static std::string Row(const std::string& screen, int row);

    // A format of tmux about the pane, e.g. "#{alternate_on}".
    std::string Display(const std::string& format) const;
    // "mouse alternate-screen cursor" flags of the pane: "1 1 0" while the
    // program holds the terminal, "0 0 1" once it has given it back.
    std::string TerminalModes() const { return Display("#{mouse_any_flag} #{alternate_on} #{cursor_flag}"); }

    // Polls the screen every 50 ms until `ready` holds for the same screen on
    // two polls in a row (so a half-drawn frame is never taken). On success
    // LastScreen() is that screen; on failure the result carries the screen.
    ::testing::AssertionResult WaitForScreen(const std::string& what,
                                             const std::function<bool(const std::string&)>& ready,
                                             std::chrono::milliseconds deadline = DefaultDeadline);
    ::testing::AssertionResult WaitForText(std::string_view text, std::chrono::milliseconds deadline = DefaultDeadline);
    ::testing::AssertionResult WaitForTextGone(std::string_view text,
                                               std::chrono::milliseconds deadline = DefaultDeadline);
    const std::string& LastScreen() const { return lastScreen_; }

private:
    std::string Tmux() const;
    void Command(const std::string& arguments) const;

    std::string socket_;
    bool started_ = false;
    std::string lastScreen_;
};

}  // namespace e2e
