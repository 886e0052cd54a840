// System calls done whole: a call a signal interrupted (EINTR) is made again,
// and a write goes on after a partial one. Safe in a signal handler.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace tui {

// Calls `call` until it gives anything but a failure with EINTR.
template <typename Call>
auto RetryInterrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// Writes all of `bytes`. False when the other side takes no more (errno
// tells why when the write failed).
inline bool WriteFully(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = RetryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes all of `bytes` at `offset`, as WriteFully does at the end. False
// when the file takes no more: errno tells why (ENOSPC for a write that took
// nothing without saying why).
inline bool WriteFullyAt(int fd, std::string_view bytes, off_t offset) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = RetryInterrupted([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

}  // namespace tui
