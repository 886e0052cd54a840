// A small program on the real terminal start, for the restore tests and the
// idle measurement: it shows one line and reads keys until q (status 0) or
// the break key (status 255); r ends it with a run-time error report as a
// failed file operation would (status 2). Its first argument, if given, names a file
// that gets its process id once the terminal is set up.
#include <unistd.h>

#include <fstream>

#include "tui/console.h"
#include "base/cp866.h"
#include "tui/program_exit.h"
#include "tui/terminal/start_terminal.h"

int main(int argc, char** argv) {
    tui::UseBackend(tui::StartTerminal({
        .noTerminal = "terminal_probe: no terminal (/dev/tty does not open)\n",
        .cannotPlaceCursor = "terminal_probe: no terminal (TERM cannot place the cursor)\n",
        .handlerRefusedBefore = "terminal_probe: no handler for signal ",
        .handlerRefusedAfter = "",
        .noCrashStack = "terminal_probe: no stack for the crash handler",
        .sizeNotice = "terminal_probe: the window is smaller than 80x25",
    }));
    tui::SetTextColor(14);
    tui::SetBackground(1);
    tui::ClearScreen();
    tui::WriteText(tui::Cp866("Проверка терминала: q - выход, r - ошибка, Ctrl-C - прерывание"));
    tui::Present();
    if (argc > 1) std::ofstream(argv[1]) << ::getpid() << '\n';
    for (;;) {
        const std::uint8_t key = tui::ReadKey();
        if (key == 'q') tui::EndProgram(0);
        if (key == 'r') tui::LeaveWithReport(2, "Runtime error 002 at 0001:0010!\n", "probe: no such file");
    }
}
