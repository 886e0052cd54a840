// The machine's timer tick on a thread of its own: tui::DispatchTick() at
// every period, the machine's (tui/timer.h) by default.
//
// Tick k is due at start + k * period, computed exactly from the period's
// fraction of a second, so a late wake-up never pushes the later ticks back
// and the count keeps step with the clock for as long as the program runs.
//
// While the machine's own handler is all that is attached (before the test
// clock starts and after it stops), the thread does not wake at all: it
// rests until another handler is attached, and the machine's count follows
// the time meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tui/timer.h"

namespace tui::terminal {

class TickThread {
public:
    explicit TickThread(TickPeriod period = MachineTickPeriod);
    explicit TickThread(std::chrono::nanoseconds period);
    ~TickThread();
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

    // Ends the thread and waits for it; no tick is dispatched after this
    // returns. Calling it again does nothing.
    void Stop();

private:
    void Run();
    std::uint64_t Rest(std::chrono::steady_clock::time_point start, std::uint64_t ticksDue);

    TickPeriod period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};  // set under mutex_, for the timed wait
    std::thread thread_;                 // last: starts once the rest is ready
};

}  // namespace tui::terminal
