/*
 * Forks and executes one command, waits for it to end, and turns its wait status and resource
 * usage into figures.
 */
#include "bench/peak_memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace bench {

Figures RunMeasured(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from `args`; execv takes non-const pointers but leaves the strings
    // unchanged.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Usage of this child alone; RUSAGE_CHILDREN would carry over the largest peak of earlier
    // runs.
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    Figures figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peakKib = usage.ru_maxrss;
    // A failed execv gives 127 here.
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

}  // namespace bench
