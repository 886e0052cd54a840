#include "tui/terminal/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "tui/terminal/signals.h"
#include "tui/terminal/terminal_backend.h"
#include "tui/terminal/terminal_session.h"
#include "tui/terminal/tick_thread.h"

namespace tui {

namespace {

constexpr std::string_view NoTerminalMessage = "exam: нет терминала, в котором можно работать (/dev/tty не открывается)\n";

int OpenTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        [[maybe_unused]] const ssize_t n = ::write(2, NoTerminalMessage.data(), NoTerminalMessage.size());
        ::_exit(1);
    }
    return fd;
}

}  // namespace

Backend& StartTerminal() {
    using namespace tui::terminal;
    const int fd = OpenTerminal();
    const int wakeFd = InstallSignalHandlers();
    {
        // A signal while the modes are switched on finds the whole restore
        // string ready once they are.
        const SignalsHeld held;
        EnterSession(fd);
    }
    // Also for a way out through exit() that bypasses Leave().
    std::atexit([] { LeaveSession(); });
    static TickThread ticks;
    static TerminalBackend backend({fd, fd, wakeFd}, ChooseColourMode(std::getenv("COLORTERM"), std::getenv("TERM")),
                                   &ticks);
    return backend;
}

}  // namespace tui
