// How a tool's run ends when the memory or the system fails under it: with
// a line on standard error and the tool's status for a failure, never with
// an abort. Every tool's main runs its work through here.
//
// A write past the limit on a file's size (ulimit -f) comes back as an
// error the tool reports, «файл больше, чем разрешено», and takes back what
// it began, instead of ending the tool by the signal with a file half
// written.
#pragma once

#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <system_error>

#include "core/system_error_words.h"

namespace tools {

// What `run` returns; when it throws, the output so far is flushed and
// "<tool>: <outOfMemory>" (the tool's own advice) or "<tool>: сбой: …" goes
// to `err`, and the status is `failed`. A write past the limit on a file's
// size (ulimit -f) fails with EFBIG, reported as the writer's failure, rather
// than ending the tool by SIGXFSZ without a word.
template <typename Run>
int RunReportingFailures(std::string_view tool, std::string_view outOfMemory, int failed, const Run& run,
                         std::ostream& out = std::cout, std::ostream& err = std::cerr) {
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run();
    } catch (const std::bad_alloc&) {
        out.flush();
        err << tool << ": " << outOfMemory << "\n";
    } catch (const std::system_error& error) {
        out.flush();
        err << tool << ": сбой: " << exam::SystemErrorText(error.code().value()) << "\n";
    } catch (const std::exception& error) {
        out.flush();
        err << tool << ": сбой: " << error.what() << "\n";
    }
    return failed;
}

}  // namespace tools
