// Every console test starts from the state the program starts in, on the
// scripted back end.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/scripted_test.h"
#include "tests/tui/input_wait.h"
#include "tui/console.h"
#include "tui/console_state.h"
#include "tui/mouse_driver.h"
#include "tui/program_exit.h"
#include "tui/readback.h"
#include "tui/timer.h"

class ConsoleTest : public scripted::ScriptedTest {
protected:
    // The characters of row y from column x1 to x2, as bytes.
    static std::string RowText(int y, int x1 = 1, int x2 = tui::ScreenWidth) {
        std::string s;
        for (int x = x1; x <= x2; ++x) s += static_cast<char>(tui::CellAt(x, y).ch);
        return s;
    }
};
