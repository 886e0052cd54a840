// The terminal is given back on every way out: the small probe program runs
// in a tmux pane, is ended by the break key, by q or by a signal, and the
// pane's terminal modes must be as before (stty -g), with mouse reporting
// and the alternate screen off.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a command line and gives its standard output, trailing line ends
// dropped.
std::string Shell(const std::string& command) {
    std::string output = test_support::RunShellLine(command).out;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// The exit status of a command line.
int Status(const std::string& command) { return test_support::RunShellLine(command).status; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

using test_support::WaitUntil;

class TerminalRestore : public ::testing::Test {
protected:
    void SetUp() override {
        if (Status("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        socket_ = "exam-terminal-" + std::to_string(::getpid());
        dir_ = fs::temp_directory_path() / socket_;
        fs::create_directories(dir_);
        ASSERT_EQ(Status(Tmux() + " new-session -d -s probe -x 100 -y 30 sh"), 0);
        Send("ulimit -c 0");  // the crash cases must not leave core files
    }
    void TearDown() override {
        if (socket_.empty()) return;
        Status(Tmux() + " kill-server 2>/dev/null");
        fs::remove_all(dir_);
    }

    std::string Tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
    std::string PaneFlags() { return Shell(Tmux() + " display -p -t probe '#{mouse_any_flag} #{alternate_on}'"); }
    void Send(const std::string& line) {
        ASSERT_EQ(Status(Tmux() + " send-keys -t probe -l '" + line + "'"), 0);
        ASSERT_EQ(Status(Tmux() + " send-keys -t probe Enter"), 0);
    }

    // Runs the probe in the pane, ends it with `end` once it has the
    // terminal, and checks what it leaves behind.
    // Standard output and error go to files: they must hold only the report
    // and the message, the screens having gone to the terminal itself. (After
    // a signal the shell adds its own word on standard error: not checked.)
    void CheckWayOut(const std::string& name, const std::function<void(const std::string& pid)>& end, int status,
                     const std::string& report = "", std::optional<std::string> message = "") {
        SCOPED_TRACE(name);
        const fs::path run = dir_ / name;
        fs::create_directories(run);
        const std::string f = run.string() + "/";
        // The subshell ignores SIGINT so that a probe ended by one does not
        // make it drop the rest of the line, as shells do after an interrupt.
        Send("(trap \"\" INT; stty -g > " + f + "before; " TERMINAL_PROBE_PATH " " + f + "pid > " + f + "report 2> " + f + "message; echo $? > " + f +
             "status.tmp; stty -g > " + f + "after; mv " + f + "status.tmp " + f + "status)");
        ASSERT_TRUE(WaitUntil([&] { return !ReadFile(run / "pid").empty(); })) << "the probe did not start";
        ASSERT_TRUE(WaitUntil([&] { return PaneFlags() == "1 1"; })) << "mouse and alternate screen: " << PaneFlags();
        end(ReadFile(run / "pid"));
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(run / "status"); })) << "the probe did not end";
        EXPECT_EQ(ReadFile(run / "status"), std::to_string(status));
        EXPECT_EQ(ReadFile(run / "after"), ReadFile(run / "before"));
        EXPECT_FALSE(ReadFile(run / "before").empty());
        EXPECT_EQ(PaneFlags(), "0 0");
        EXPECT_EQ(ReadFile(run / "report"), report);
        if (message) {
            EXPECT_EQ(ReadFile(run / "message"), *message);
        }
    }

    std::function<void(const std::string&)> Keys(const std::string& keys) {
        return [this, keys](const std::string&) { Status(Tmux() + " send-keys -t probe " + keys); };
    }
    static std::function<void(const std::string&)> Signal(const std::string& signal) {
        return [signal](const std::string& pid) { Status("kill -" + signal + " " + pid); };
    }

    std::string socket_;
    fs::path dir_;
};

TEST_F(TerminalRestore, BreakKey) { CheckWayOut("break", Keys("C-c"), 255); }
TEST_F(TerminalRestore, NormalEnd) { CheckWayOut("quit", Keys("q"), 0); }
TEST_F(TerminalRestore, RunTimeError) {
    CheckWayOut("error", Keys("r"), 2, "Runtime error 002 at 0001:0010!", "probe: no such file");
}
TEST_F(TerminalRestore, Sigterm) { CheckWayOut("term", Signal("TERM"), 128 + SIGTERM, "", std::nullopt); }
TEST_F(TerminalRestore, Sighup) { CheckWayOut("hup", Signal("HUP"), 128 + SIGHUP, "", std::nullopt); }
TEST_F(TerminalRestore, Sigint) { CheckWayOut("int", Signal("INT"), 128 + SIGINT, "", std::nullopt); }
TEST_F(TerminalRestore, Sigquit) { CheckWayOut("quit-signal", Signal("QUIT"), 128 + SIGQUIT, "", std::nullopt); }
TEST_F(TerminalRestore, CrashSignal) { CheckWayOut("segv", Signal("SEGV"), 128 + SIGSEGV, "", std::nullopt); }
// Any other signal that would end the program gives the terminal back too.
TEST_F(TerminalRestore, OtherEndingSignals) {
    CheckWayOut("usr1", Signal("USR1"), 128 + SIGUSR1, "", std::nullopt);
    CheckWayOut("alrm", Signal("ALRM"), 128 + SIGALRM, "", std::nullopt);
}

// Stops from the shell: the probe runs as a job of an interactive bash and is
// stopped by a signal. While it is stopped the pane must be the shell's
// again (modes as before, mouse reporting and the alternate screen off);
// after fg the probe must have the terminal again, redrawn, in raw mode (a
// single q, with no Enter, ends it).
class JobControl : public TerminalRestore {
protected:
    void SetUp() override {
        if (Status("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        if (Status("bash --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
        socket_ = "exam-jobs-" + std::to_string(::getpid());
        dir_ = fs::temp_directory_path() / socket_;
        fs::create_directories(dir_);
        ASSERT_EQ(Status(Tmux() + " new-session -d -s probe -x 100 -y 30 'bash --norc --noprofile -i'"), 0);
    }
    std::string Screen() { return Shell(Tmux() + " capture-pane -p -t probe"); }
    static char ProcessState(const std::string& pid) {
        const std::string stat = ReadFile("/proc/" + pid + "/stat");
        const auto close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
    }
};

TEST_F(JobControl, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    struct Case {
        const char* signal;
        bool catchable;  // SIGSTOP cannot be caught: the terminal stays as it is until the continue
    };
    const Case cases[] = {{"TSTP", true}, {"TTIN", true}, {"TTOU", true}, {"STOP", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path run = dir_ / c.signal;
        fs::create_directories(run);
        const std::string f = run.string() + "/";
        // The probe alone on its line: the shell goes on with the rest of a
        // line as soon as a job of it stops.
        Send("stty -g > " + f + "before");
        ASSERT_TRUE(WaitUntil([&] { return !ReadFile(run / "before").empty(); }));
        Send(TERMINAL_PROBE_PATH " " + f + "pid");
        ASSERT_TRUE(WaitUntil([&] { return !ReadFile(run / "pid").empty(); })) << "the probe did not start";
        const std::string pid = ReadFile(run / "pid");
        ASSERT_TRUE(WaitUntil([&] { return PaneFlags() == "1 1"; })) << PaneFlags();

        Status("kill -" + std::string(c.signal) + " " + pid);
        ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << "the probe did not stop";
        if (c.catchable) {
            EXPECT_TRUE(WaitUntil([&] { return PaneFlags() == "0 0"; })) << "stopped: " << PaneFlags();
            Send("stty -g > " + f + "stopped");
            ASSERT_TRUE(WaitUntil([&] { return !ReadFile(run / "stopped").empty(); }));
            EXPECT_EQ(ReadFile(run / "stopped"), ReadFile(run / "before"));
            // Continued in the background, it must not take the terminal
            // from the shell: it stops again as a job that wants its terminal.
            // (The shell has it running from bg on, until it sees a new stop.)
            Send("bg");
            EXPECT_TRUE(WaitUntil([&] {
                Send("jobs > " + f + "jobs");
                std::this_thread::sleep_for(50ms);
                return ReadFile(run / "jobs").find("Stopped") != std::string::npos;
            })) << Screen();
            EXPECT_EQ(ProcessState(pid), 'T');
            EXPECT_EQ(PaneFlags(), "0 0");
        }

        Send("fg");
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(pid) != 'T'; })) << "fg did not continue the probe";
        EXPECT_TRUE(WaitUntil([&] { return PaneFlags() == "1 1"; })) << "continued: " << PaneFlags();
        // Redrawn whole: the probe's line at the top, nothing of the shell's.
        EXPECT_TRUE(WaitUntil([&] { return Screen().rfind("Проверка терминала", 0) == 0; })) << Screen();
        EXPECT_EQ(Screen().find("fg"), std::string::npos) << Screen();

        Status(Tmux() + " send-keys -t probe q");
        ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == '?'; })) << "q alone did not end the probe";
        Send("echo $? > " + f + "status.tmp; stty -g > " + f + "after; mv " + f + "status.tmp " + f + "status");
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(run / "status"); }));
        EXPECT_EQ(ReadFile(run / "status"), "0");
        EXPECT_EQ(ReadFile(run / "after"), ReadFile(run / "before"));
        EXPECT_EQ(PaneFlags(), "0 0");
    }
}

}  // namespace
