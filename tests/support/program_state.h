// One reset of all the program's state, and the fixture of the tests over
// the exam core, the screens and the driver that starts and ends with it.
#pragma once

#include "tests/support/scripted_test.h"

namespace test_support {

// Everything global back to program start: console, mouse, timer, release
// hook and notes for the way out (scripted::ResetMachine), exam state,
// question bank, journal, exam clock.
void ResetEverything();

// All of the program's state as at program start before and after each
// test, on the scripted back end.
class ProgramStateTest : public scripted::ScriptedTest {
protected:
    void ResetState() override { ResetEverything(); }
};

}  // namespace test_support
