#include "tui/timer.h"

#include <atomic>

namespace tui {

namespace {

std::atomic<std::uint32_t> machineTicks{0};
std::atomic<TickHandler> attached{&MachineTick};

static_assert(std::atomic<TickHandler>::is_always_lock_free,
              "the handler slot is read on the timer thread and in signal handlers");

}  // namespace

std::chrono::nanoseconds TickOffset(TickPeriod period, std::uint64_t k) {
    // Whole seconds and the remainder apart, so nothing overflows in any
    // run time a program can have.
    const auto counts = static_cast<std::int64_t>(k) * period.numerator;
    const std::int64_t seconds = counts / period.denominator;
    const std::int64_t remainder = counts % period.denominator;
    return std::chrono::seconds(seconds) + std::chrono::nanoseconds(remainder * 1'000'000'000 / period.denominator);
}

TickHandler GetTickHandler() { return attached.load(); }

void SetTickHandler(TickHandler handler) { attached.store(handler); }

void DispatchTick() noexcept {
    if (const TickHandler handler = attached.load()) handler();
}

void MachineTick() noexcept { machineTicks.fetch_add(1, std::memory_order_relaxed); }

std::uint32_t MachineTickCount() { return machineTicks.load(std::memory_order_relaxed); }

TimeOfDay GetTime() { return CurrentBackend().LocalTime(); }

void ResetTimer() {
    attached.store(&MachineTick);
    machineTicks.store(0);
}

}  // namespace tui
