#include "tui/timer.h"

#include "tui/readback.h"

namespace tui {

namespace {

std::uint32_t machineTicks = 0;
TickHandler attached = &MachineTick;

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

TickHandler GetTickHandler() { return attached; }

void SetTickHandler(TickHandler handler) { attached = handler; }

void DispatchTick() noexcept {
    if (attached) attached();
}

void TickSchedule::DeliverDue(std::chrono::nanoseconds elapsed) {
    const std::uint64_t due = TicksWithin(period_, elapsed);
    while (delivered_ < due) {
        ++delivered_;
        DispatchTick();
    }
}

void MachineTick() noexcept { ++machineTicks; }

std::uint32_t MachineTickCount() { return machineTicks; }

TimeOfDay GetTime() { return CurrentBackend().LocalTime(); }

void ResetTimer() {
    attached = &MachineTick;
    machineTicks = 0;
}

}  // namespace tui
