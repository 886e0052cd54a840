#include "program/driver.h"
#include "tui/backend.h"
#include "tui/terminal/terminal.h"

int main() {
    tui::UseBackend(tui::StartTerminal());
    exam::RunTest();
}
