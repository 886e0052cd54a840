// Every tool ends a run that the memory or the system fails under with a
// line and its failure status, after the output it had written.
#include "tools/common/failure_exit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// What the run does, by returning or throwing, and the status and error text expected from it.
struct FailureCase {
    const char* name;
    std::function<int()> run;
    int status;
    std::string err;
};

TEST(FailureExit, AFailureUnderTheRunEndsWithALineAndTheFailureStatus) {
    // A run that returns keeps its own status, here 1, and adds no error line. The system error is
    // worded from its code, ENOSPC, while another exception shows its what() text. The lambdas
    // that only throw need "-> int", or their type would be void.
    const std::vector<FailureCase> cases = {
        {"Finished", [] { return 1; }, 1, ""},
        {"OutOfMemory", []() -> int { throw std::bad_alloc(); }, 2, "exam-x: не хватило памяти; повторите\n"},
        {"SystemError",
         []() -> int { throw std::system_error(ENOSPC, std::generic_category()); }, 2, "exam-x: сбой: диск заполнен\n"},
        {"OtherError", []() -> int { throw std::runtime_error("причина"); }, 2, "exam-x: сбой: причина\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out, err;
        // The first argument opens each error line, the second is the text for bad_alloc alone,
        // and 2 is the status for a caught failure.
        const int status = tools::RunReportingFailures("exam-x", "не хватило памяти; повторите", 2,
                                                       [&] {
                                                           // Written before the run can throw, so the last
                                                           // check shows that a failure leaves earlier output
                                                           // in place.
                                                           out << "до сбоя\n";
                                                           return c.run();
                                                       },
                                                       out, err);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_EQ(out.str(), "до сбоя\n");
    }
}

}  // namespace
