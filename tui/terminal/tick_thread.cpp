#include "tui/terminal/tick_thread.h"

#include "tui/terminal/signals.h"

namespace tui::terminal {

TickThread::TickThread(TickPeriod period) : period_(period), thread_([this] { Run(); }) {}

TickThread::TickThread(std::chrono::nanoseconds period)
    : TickThread(TickPeriod{period.count(), 1'000'000'000}) {}

TickThread::~TickThread() { Stop(); }

void TickThread::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TickThread::Run() {
    // Signals are for the main line, which owns the terminal.
    BlockSignalsInThisThread();
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (std::uint64_t k = 1;; ++k) {
        const auto due = start + TickOffset(period_, k);
        if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
        lock.unlock();  // Stop() need not wait for a handler to finish
        DispatchTick();
        lock.lock();
    }
}

}  // namespace tui::terminal
