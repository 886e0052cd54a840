// Putting the failing-call library (failing_call_shim.cpp) into a program a
// test runs: called in the child before the program starts, it makes the
// calls `failing` ("call:file ...") fail there with EIO.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

inline void FailCallsInChild(const char* shim, const std::string& failing) {
    ::setenv("LD_PRELOAD", shim, 1);
    // Under AddressSanitizer its runtime need not come first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::setenv("EXAM_FAIL_CALLS", failing.c_str(), 1);
}

}  // namespace test_support
