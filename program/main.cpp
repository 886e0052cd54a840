#include <span>

#include "core/lab_group.h"
#include "program/driver.h"
#include "program/help_and_version.h"
#include "tui/backend.h"
#include "tui/screen.h"
#include "tui/terminal/start_terminal.h"

namespace {

// What the terminal's start may have to say on standard error, and the
// notice it shows while the window is too small.
constexpr tui::TerminalMessages TerminalMessages = {
    .noTerminal = "exam: нет терминала, в котором можно работать (/dev/tty не открывается)\n",
    .cannotPlaceCursor = "exam: нет терминала, в котором можно работать (терминал TERM не ставит курсор в нужное место)\n",
    .handlerRefusedBefore = "exam: сигнал ",
    .handlerRefusedAfter = ": обработчик не установлен (sigaction), при этом сигнале терминал может остаться не восстановленным",
    .noCrashStack = "exam: отдельный стек для сбоев не выделен (sigaltstack), при переполнении стека терминал "
                    "может остаться не восстановленным",
    .sizeNotice = "Увеличьте окно терминала: нужно не меньше 80×25",
};
static_assert(tui::ScreenWidth == 80 && tui::ScreenHeight == 25,
              "the size notice, and exam --help (help_and_version.cpp), give the screen as 80×25");

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: a protected install's group only around two opens.
    exam::LeaveLabGroup();
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    if (const exam::Information information = exam::RequestedInformation(arguments);
        information != exam::Information::None)
        return exam::PrintInformation(information);
    tui::UseBackend(tui::StartTerminal(TerminalMessages));
    exam::RunExam();
}
