#include "tests/e2e/protected_install.h"

#include <sys/syscall.h>

#include <array>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <system_error>
#include <thread>

namespace e2e {

char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

std::string DescriptorPath(pid_t pid, std::uint64_t fd) {
    std::error_code failed;
    const fs::path link = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), failed);
    return failed ? std::string() : link.string();
}

namespace {

// Follows `pid` and sends it `signal` at the return of the first call
// `picked` takes, then lets it go; true once let go so, false when it
// could not be traced or ended first.
bool SignalAfterCall(pid_t pid, int signal, const CallPick& picked) {
    if (!test_support::Seize(pid)) return false;
    std::array<std::uint64_t, 6> args{};  // of the call being made: the return does not tell them
    const test_support::Followed followed =
        test_support::FollowSystemCalls(pid, [&](const test_support::SystemCall& call) {
            if (call.entering) {
                args = call.args;
                return test_support::Next::Go;
            }
            test_support::SystemCall made = call;
            made.args = args;
            if (!picked(pid, made)) return test_support::Next::Go;
            ::kill(pid, signal);
            return test_support::Next::LetGo;
        });
    return followed.letGo;
}

}  // namespace

::testing::AssertionResult ConfirmAndSignalAfter(ExamSeat& seat, int signal, const CallPick& picked) {
    const auto pid = seat.Run().Pid();
    if (!pid) return ::testing::AssertionFailure() << "the program's process id is not known";
    auto signalled = std::async(std::launch::async, [&] { return SignalAfterCall(*pid, signal, picked); });
    std::this_thread::sleep_for(200ms);  // the tracer is in place
    seat.Press(YesButton);
    if (signalled.wait_for(20s) != std::future_status::ready) {
        ::kill(*pid, SIGKILL);
        return ::testing::AssertionFailure() << "the program never came to the call";
    }
    if (!signalled.get())
        return ::testing::AssertionFailure() << "the program could not be traced, or ended before the call";
    if (signal == SIGSTOP && !WaitUntil([&] { return ProcessState(*pid) == 'T'; }, 5s))
        return ::testing::AssertionFailure() << "the program is not stopped: state " << ProcessState(*pid);
    return ::testing::AssertionSuccess();
}

bool TookALock(pid_t, const test_support::SystemCall& call) { return call.number == SYS_flock && call.result == 0; }

}  // namespace e2e
