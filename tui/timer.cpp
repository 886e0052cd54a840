#include "tui/timer.h"

#include <atomic>

namespace tui {

namespace {

std::atomic<std::uint32_t> machineTicks{0};
std::atomic<TickHandler> attached{&MachineTick};
std::atomic<std::uint32_t (*)() noexcept> machineRest{nullptr};  // while a tick source rests
std::atomic<std::uint32_t> attachments{0};                       // waited on by a resting source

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

std::uint64_t TicksWithin(TickPeriod period, std::chrono::nanoseconds elapsed) {
    if (elapsed.count() <= 0) return 0;
    // Counts of the timer's input within `elapsed`, again in whole seconds
    // and the rest; then corrected for the rounding of TickOffset.
    const std::int64_t seconds = elapsed.count() / 1'000'000'000;
    const std::int64_t rest = elapsed.count() % 1'000'000'000;
    const std::int64_t counts = seconds * period.denominator + rest * period.denominator / 1'000'000'000;
    auto k = static_cast<std::uint64_t>(counts / period.numerator);
    while (TickOffset(period, k + 1) <= elapsed) ++k;
    while (k > 0 && TickOffset(period, k) > elapsed) --k;
    return k;
}

TickHandler GetTickHandler() { return attached.load(); }

void SetTickHandler(TickHandler handler) {
    attached.store(handler);
    if (handler != &MachineTick) WakeTickSource();
}

std::uint32_t TickAttachments() { return attachments.load(); }

void AwaitTickAttachment(std::uint32_t seen) { attachments.wait(seen); }

void WakeTickSource() {
    attachments.fetch_add(1);
    attachments.notify_all();
}

void BeginMachineRest(std::uint32_t (*ticksSoFar)() noexcept) { machineRest.store(ticksSoFar); }

void EndMachineRest(std::uint32_t ticks) {
    machineRest.store(nullptr);
    machineTicks.fetch_add(ticks, std::memory_order_relaxed);
}

void DispatchTick() noexcept {
    if (const TickHandler handler = attached.load()) handler();
}

void MachineTick() noexcept { machineTicks.fetch_add(1, std::memory_order_relaxed); }

std::uint32_t MachineTickCount() {
    const auto resting = machineRest.load();
    return machineTicks.load(std::memory_order_relaxed) + (resting ? resting() : 0);
}

TimeOfDay GetTime() { return CurrentBackend().LocalTime(); }

void ResetTimer() {
    attached.store(&MachineTick);
    machineTicks.store(0);
}

}  // namespace tui
