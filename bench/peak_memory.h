// A program run once as a child of a benchmark, its output thrown away, and
// what wait4 tells of the child: the wall time, the peak resident memory
// and the exit status. The peak counts the image the child was forked from,
// so a benchmark holds nothing large of its own while the child runs.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Figures {
    double seconds = 0;
    long peakKib = 0;
    int status = -1;  // -1 when the child did not exit by itself
};

// Runs the program at the path `args[0]` with `args` as its arguments.
Figures RunMeasured(const std::vector<std::string>& args);

}  // namespace bench
