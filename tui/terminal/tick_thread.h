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
//
// Nor does it wake while the main line sleeps in a wait of the back end:
// nothing of the program can look at what a handler counts until the main
// line runs again. On waking, the main line itself delivers every tick that
// fell due meanwhile, in order, before it goes on; while it runs, the ticks
// come live from the thread.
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

    // Called by the main line around a wait for input or time: in between,
    // the thread delivers no ticks (but for one already under way, which
    // MainLineWakes waits for). MainLineWakes delivers the ticks due by
    // now to the attached handler, on the caller's line, and returns once
    // they are all delivered; then the thread goes on with the next.
    void MainLineSleeps();
    void MainLineWakes();

private:
    void Run();
    std::uint64_t Rest(std::uint64_t ticksDue);

    TickPeriod period_;
    std::chrono::steady_clock::time_point start_;  // tick k is due at start_ + k periods
    std::mutex mutex_;
    std::condition_variable wake_;  // for the thread: stopping, or the main line awake
    std::condition_variable idle_;  // for the main line: the thread's handler call is over
    std::uint64_t delivered_ = 0;   // the last tick handed out (or counted as the machine's)
    bool mainAsleep_ = false;
    bool dispatching_ = false;  // the thread is calling the handler, outside the lock
    bool resting_ = false;      // the thread rests; the machine's count follows the time
    std::atomic<bool> stopping_{false};  // set under mutex_, for the timed wait
    std::thread thread_;                 // last: starts once the rest is ready
};

}  // namespace tui::terminal
