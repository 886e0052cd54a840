#include "tests/e2e/program_run.h"

#include <signal.h>
#include <unistd.h>


namespace e2e {

namespace {

std::string FirstLine(const fs::path& file) {
    std::string text = ReadBytes(file);
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// The shell script around the program. The inner shell writes its own
// process id and then becomes the program, so the id is the program's. Its
// exit status, and the terminal modes after it, are written only then; the
// status file appears last, when everything else is in place. The pane then
// stays open (the shell sleeps) so that its modes can still be asked for.
std::string WrapperScript(const fs::path& program, const fs::path& records, const std::string& launcher) {
    const std::string r = ShellQuoted(records.string());
    return "ulimit -c 0\n"
           "stty -g > " + r + "/stty-before\n"
           "sh -c 'echo $$ > \"$1/pid.tmp\" && mv \"$1/pid.tmp\" \"$1/pid\" && exec " + launcher +
           " \"$2\"' wrapper " + r + " " +
           ShellQuoted(program.string()) + " > " + r + "/stdout 2> " + r + "/stderr\n"
           "echo $? > " + r + "/status.tmp\n"
           "stty -g > " + r + "/stty-after\n"
           "mv " + r + "/status.tmp " + r + "/status\n"
           "exec sleep 100000\n";
}

}  // namespace

ProgramRun::ProgramRun(const fs::path& program, const fs::path& workFolder, const fs::path& recordFolder, int columns,
                       int rows, const std::string& launcher)
    : records_(recordFolder) {
    fs::create_directories(records_);
    WriteBytes(records_ / "run.sh", WrapperScript(program, records_, launcher));
    pane_ = std::make_unique<TmuxSession>(workFolder, "sh " + ShellQuoted((records_ / "run.sh").string()), columns,
                                          rows);
}

std::optional<pid_t> ProgramRun::Pid(std::chrono::milliseconds deadline) const {
    const fs::path file = records_ / "pid";
    if (!WaitUntil([&] { return fs::exists(file); }, deadline)) return std::nullopt;
    const std::string text = FirstLine(file);
    if (text.empty()) return std::nullopt;
    return static_cast<pid_t>(std::stol(text));
}

bool ProgramRun::Signal(int signal) const {
    const auto pid = Pid();
    return pid && ::kill(*pid, signal) == 0;
}

bool ProgramRun::Ended() const { return fs::exists(records_ / "status"); }

::testing::AssertionResult ProgramRun::WaitForEnd(std::chrono::milliseconds deadline) {
    if (WaitUntil([&] { return Ended(); }, deadline)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the program did not end within " << deadline.count()
                                         << " ms; the screen was:\n"
                                         << pane_->Capture();
}

int ProgramRun::Status() const {
    const std::string text = FirstLine(records_ / "status");
    return text.empty() ? -1 : std::stoi(text);
}

std::string ProgramRun::TerminalModesBefore() const { return FirstLine(records_ / "stty-before"); }
std::string ProgramRun::TerminalModesAfter() const { return FirstLine(records_ / "stty-after"); }

::testing::AssertionResult ProgramRun::TerminalRestored() const {
    const std::string before = TerminalModesBefore();
    const std::string after = TerminalModesAfter();
    const std::string modes = pane_->TerminalModes();
    if (!before.empty() && before == after && modes == "0 0 1") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "stty before: " << before << "\nstty after:  " << after
                                         << "\nmouse, alternate screen, cursor: " << modes << " (wanted 0 0 1)";
}

}  // namespace e2e
