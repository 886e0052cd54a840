// One run of a program in a tmux pane, with everything it leaves behind
// kept for the test: its process id, standard output and error, exit status,
// and the terminal modes of the pane (stty -g) before and after it.
//
// The program runs in a work folder of the test's choice (several runs may
// share one); the records go to a folder of their own, so the work folder
// holds only what the program itself makes there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/tmux_session.h"
#include "tests/support/folder.h"

namespace e2e {

namespace fs = std::filesystem;

using test_support::ListFolder;
using test_support::ReadBytes;
using test_support::ScratchFolder;
using test_support::WriteBytes;

class ProgramRun {
public:
    // Starts `program` in `workFolder`, in a new tmux session of `columns`
    // x `rows`; the records are written to `recordFolder`. A `launcher`
    // (shell words such as "env LD_PRELOAD=..." or "setpriv --reuid=...")
    // is run in the program's place and runs it, keeping its process id.
    ProgramRun(const fs::path& program, const fs::path& workFolder, const fs::path& recordFolder, int columns = 80,
               int rows = 25, const std::string& launcher = {});

    TmuxSession& Pane() { return *pane_; }
    const TmuxSession& Pane() const { return *pane_; }
    bool Started() const { return pane_->Started(); }

    // The program's process id, once the wrapper has written it.
    std::optional<pid_t> Pid(std::chrono::milliseconds deadline = DefaultDeadline) const;
    // Sends a signal to the program itself (not to the shell around it).
    bool Signal(int signal) const;

    // True once the program has ended and the wrapper has taken its status
    // and the terminal modes after it.
    bool Ended() const;
    ::testing::AssertionResult WaitForEnd(std::chrono::milliseconds deadline = DefaultDeadline);

    // Valid after the end. A program killed by signal N has status 128 + N.
    int Status() const;
    std::string StandardOutput() const { return ReadBytes(records_ / "stdout"); }
    std::string StandardError() const { return ReadBytes(records_ / "stderr"); }
    std::string TerminalModesBefore() const;
    std::string TerminalModesAfter() const;

    // Checks that the pane's terminal is as it was before the program: the
    // same stty settings, mouse reporting and the alternate screen off, the
    // cursor shown.
    ::testing::AssertionResult TerminalRestored() const;

private:
    fs::path records_;
    std::unique_ptr<TmuxSession> pane_;
};

}  // namespace e2e
