#include "tui/terminal/tick_thread.h"

#include "tui/terminal/signals.h"

namespace tui::terminal {

TickThread::TickThread(TickPeriod period)
    : period_(period), start_(std::chrono::steady_clock::now()), thread_([this] { Run(); }) {}

TickThread::TickThread(std::chrono::nanoseconds period)
    : TickThread(TickPeriod{period.count(), 1'000'000'000}) {}

TickThread::~TickThread() { Stop(); }

void TickThread::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    WakeTickSource();
    if (thread_.joinable()) thread_.join();
}

namespace {

// The clock of the resting thread, for the machine's count meanwhile. The
// program has one tick thread, so one rests at a time.
struct RestClock {
    std::atomic<std::int64_t> start{0};  // the thread's start, steady clock nanoseconds
    std::atomic<std::uint64_t> ticksBefore{0};
    std::atomic<std::int64_t> numerator{1};
    std::atomic<std::int64_t> denominator{1};
};
RestClock restClock;

std::int64_t SteadyNanoseconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::uint32_t TicksDuringRest() noexcept {
    const TickPeriod period{restClock.numerator.load(), restClock.denominator.load()};
    const std::chrono::nanoseconds elapsed(SteadyNanoseconds(std::chrono::steady_clock::now()) - restClock.start.load());
    return static_cast<std::uint32_t>(TicksWithin(period, elapsed) - restClock.ticksBefore.load());
}

}  // namespace

void TickThread::Run() {
    // Signals are for the main line, which owns the terminal.
    BlockSignalsInThisThread();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (GetTickHandler() == &MachineTick) {
            resting_ = true;
            const std::uint64_t from = delivered_;
            lock.unlock();
            const std::uint64_t now = Rest(from);
            lock.lock();
            delivered_ = now;
            resting_ = false;
            continue;
        }
        if (mainAsleep_) {
            wake_.wait(lock, [this] { return stopping_ || !mainAsleep_; });
            continue;
        }
        // The main line may have delivered this tick itself meanwhile, on
        // waking from a sleep the thread had not yet seen: then the next.
        const std::uint64_t next = delivered_ + 1;
        const auto due = start_ + TickOffset(period_, next);
        if (wake_.wait_until(lock, due, [&] { return stopping_ || mainAsleep_ || delivered_ >= next; })) continue;
        ++delivered_;
        dispatching_ = true;
        lock.unlock();  // Stop() need not wait for a handler to finish
        DispatchTick();
        lock.lock();
        dispatching_ = false;
        idle_.notify_all();
    }
}

void TickThread::MainLineSleeps() {
    const std::lock_guard lock(mutex_);
    mainAsleep_ = true;
    // The thread finds it at its next tick and waits from then on.
}

void TickThread::MainLineWakes() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !dispatching_; });
        mainAsleep_ = false;
        // A resting thread delivers nothing: those ticks are the machine's,
        // counted from the time.
        if (!resting_ && !stopping_) {
            const std::uint64_t due = TicksWithin(period_, std::chrono::steady_clock::now() - start_);
            while (delivered_ < due) {
                ++delivered_;
                DispatchTick();
            }
        }
    }
    wake_.notify_all();
}

// Waits, without a timeout, until a handler other than the machine's is
// attached or the thread stops; gives the last tick due by then. The ticks
// of the rest count as the machine's.
std::uint64_t TickThread::Rest(std::uint64_t ticksDue) {
    restClock.start = SteadyNanoseconds(start_);
    restClock.ticksBefore = ticksDue;
    restClock.numerator = period_.numerator;
    restClock.denominator = period_.denominator;
    BeginMachineRest(&TicksDuringRest);
    for (;;) {
        const std::uint32_t seen = TickAttachments();
        if (stopping_ || GetTickHandler() != &MachineTick) break;
        AwaitTickAttachment(seen);
    }
    const std::uint64_t now = TicksWithin(period_, std::chrono::steady_clock::now() - start_);
    EndMachineRest(static_cast<std::uint32_t>(now - ticksDue));
    return now;
}

}  // namespace tui::terminal
