// Setting signal handlers: a handler the system refuses is reported, not
// taken for set.
#include "tui/terminal/signals.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "tui/backend.h"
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

// Ends the program by throwing what it would write on standard error.
class LeavingBackend final : public tui::Backend {
public:
    void Present(const tui::Frame&) override {}
    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds>) override { return std::nullopt; }
    tui::Nanoseconds Now() override { return {}; }
    tui::TimeOfDay LocalTime() override { return {}; }
    [[noreturn]] void Leave(int, std::string_view, std::string_view message) override {
        throw std::string(message);
    }
};

// Once the handlers are installed, a handler refused is noted for the end in
// the words the caller gave, the signal's number between them, whole however
// long they are.
TEST(Signals, AHandlerRefusedIsNotedInTheCallersWordsWhole) {
    const std::string before = "program: сигнал ";
    const std::string after = ": обработчик не установлен, и эти слова длиннее ста шестидесяти байтов в UTF-8, "
                              "так что обрезанной строки здесь быть не должно";
    tui::ClearLeavingNotes();
    const int wake = tui::terminal::InstallSignalHandlers({before, after, "program: no crash stack"});
    EXPECT_FALSE(tui::terminal::SetSignalHandler(SIGKILL, SIG_IGN, 0));
    LeavingBackend backend;
    tui::UseBackend(backend);
    try {
        tui::EndProgram(0);
    } catch (const std::string& message) {
        EXPECT_EQ(message, before + std::to_string(SIGKILL) + after + "\n");
    }
    tui::ClearLeavingNotes();
    ::close(wake);
}

}  // namespace
