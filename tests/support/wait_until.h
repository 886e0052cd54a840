// Waiting in real time for something another process or thread does.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

inline constexpr std::chrono::milliseconds DefaultDeadline{10'000};

// Polls `done` every 20 ms until it holds or `deadline` has passed; its last
// answer.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = DefaultDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

}  // namespace test_support
