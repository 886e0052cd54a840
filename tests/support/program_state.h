// One reset of all the program's state, for tests over the exam core.
#pragma once

namespace test_support {

// Everything global back to program start: console, mouse, timer, release
// hook and notes for the way out (scripted::ResetMachine), test state,
// question bank, journal, test clock.
void ResetEverything();

}  // namespace test_support
