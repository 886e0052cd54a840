// Runs a program as a child process, as a teacher runs a tool from a shell:
// in the current directory, with no standard input, its standard output and
// error kept, and its exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ToolRun {
    int status = -1;  // the exit status; 128 + N when killed by signal N
    std::string out;
    std::string err;
};

// `inChild`, when given, runs in the child just before the program starts
// (to set a resource limit, say).
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::function<void()>& inChild = {});

}  // namespace test_support
