/*
 * Keeps an exclusive flock on a file in a child process, which reports through a pipe once it has
 * the lock, so the constructor returns with the matter settled.
 */
#include "tests/support/lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/support/child_process.h"

namespace test_support {

LockHolder::LockHolder(const std::string& file, std::optional<std::chrono::milliseconds> hold) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = StartChild([&] {
        ::close(ready[0]);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        if (::write(ready[1], "L", 1) != 1) return 1;
        if (hold) {
            std::this_thread::sleep_for(*hold);
            return 0;
        }
        for (;;) ::pause();
    });
    ::close(ready[1]);
    char got = 0;
    // A child that fails ends without writing, and read then gives 0 at the pipe's end.
    locked_ = pid_ > 0 && ::read(ready[0], &got, 1) == 1;
    ::close(ready[0]);
}

LockHolder::~LockHolder() { LetGo(); }

void LockHolder::LetGo() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // The lock goes with the child's descriptor, so waiting for its end means the lock is gone on
    // return.
    WaitForChild(pid_);
    pid_ = -1;
}

}  // namespace test_support
