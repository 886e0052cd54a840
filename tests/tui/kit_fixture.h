// Kit tests start from the state the program starts in, on the scripted back
// end, with every frame the console presents kept (scripted::ScriptedTest).
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/scripted_test.h"
#include "tests/support/screen_picture.h"
#include "tui/console.h"
#include "tui/mouse_driver.h"
#include "tui/program_exit.h"
#include "tui/timer.h"

namespace kit_test {

using namespace std::chrono_literals;
using scripted::ShownFrame;

class KitTest : public scripted::ScriptedTest {
protected:
    // A screen of spaces in light grey on magenta, a pair no primitive uses,
    // so that untouched cells stand out in a colour map as '.'.
    static void MarkUntouched() {
        tui::SetTextColor(7);
        tui::SetBackground(5);
        tui::ClearScreen();
    }

    tui::Nanoseconds Now() { return backend.Now(); }

    scripted::ScriptedBackend& script = backend;  // the script the kit's waits read
};

}  // namespace kit_test
