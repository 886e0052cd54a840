// Another process that holds a file's flock(LOCK_EX), as the results archive
// or a teacher's script holds the journal's: for a given time, or until it
// is let go (or the object ends).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace test_support {

class LockHolder {
public:
    // Returns once the lock is held (see Locked()).
    explicit LockHolder(const std::string& file, std::optional<std::chrono::milliseconds> hold = std::nullopt);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Locked() const { return locked_; }
    // The holding process.
    pid_t Pid() const { return pid_; }
    // Ends the holder, and with it the lock.
    void LetGo();

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

}  // namespace test_support
