#include "tui/terminal/start_terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "tui/terminal/renderer.h"
#include "tui/terminal/signals.h"
#include "tui/terminal/terminal_backend.h"
#include "tui/terminal/terminal_kind.h"
#include "tui/terminal/terminal_session.h"
#include "tui/terminal/terminfo.h"

namespace tui {

namespace {

[[noreturn]] void NoTerminal(std::string_view message) {
    [[maybe_unused]] const ssize_t n = ::write(2, message.data(), message.size());
    ::_exit(1);
}

// A terminal that cannot place the cursor (TERM=dumb: an editor's shell
// window; a printing terminal) can show no screen. Where the terminfo
// database does not know the terminal, it is taken to be able to.
bool CannotPlaceCursor(const char* term) {
    if (!term) return false;
    return std::string_view(term) == "dumb" || terminal::TerminfoCanPlaceCursor(term) == false;
}

int OpenTerminal(const TerminalMessages& messages) {
    if (CannotPlaceCursor(std::getenv("TERM"))) NoTerminal(messages.cannotPlaceCursor);
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) NoTerminal(messages.noTerminal);
    return fd;
}

// A virtual console of the Linux kernel answers a console mode request.
bool IsLinuxConsole(int fd) {
    int mode = 0;
    return ::ioctl(fd, KDGETMODE, &mode) == 0;
}

}  // namespace

Backend& StartTerminal(const TerminalMessages& messages) {
    using namespace tui::terminal;
    const int fd = OpenTerminal(messages);
    const int wakeFd = InstallSignalHandlers(
        {messages.handlerRefusedBefore, messages.handlerRefusedAfter, messages.noCrashStack});
    const TerminalEnvironment environment = EnvironmentOfProcess(IsLinuxConsole(fd));
    const ColourSetup colours = ChooseColours(environment);
    {
        // A signal while the modes are switched on finds the whole restore
        // string ready once they are.
        const SignalsHeld held;
        EnterSession(fd, colours.palette);
    }
    // Also for a way out through exit() that bypasses Leave().
    std::atexit([] { LeaveSession(); });
    static TerminalBackend backend({fd, fd, wakeFd}, colours.mode, ErasesInBackground(RecogniseTerminal(environment)));
    backend.SetSizeNotice(messages.sizeNotice);
    return backend;
}

}  // namespace tui
