// Setting signal handlers: a handler the system refuses is reported, not
// taken for set.
#include "tui/terminal/signals.h"

#include <gtest/gtest.h>

#include "tui/program_exit.h"

namespace {

TEST(Signals, AHandlerTheSystemRefusesIsReportedAsNotSet) {
    // SIGKILL and SIGSTOP take no handler; an unknown number is refused too.
    for (const int signal : {SIGKILL, SIGSTOP, 0, 1000}) {
        EXPECT_FALSE(tui::terminal::SetSignalHandler(signal, SIG_IGN, 0)) << signal;
    }
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &previous), 0);
    EXPECT_TRUE(tui::terminal::SetSignalHandler(SIGUSR2, SIG_IGN, 0));
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGUSR2, &previous, nullptr);
    tui::ClearLeavingNotes();
}

}  // namespace
