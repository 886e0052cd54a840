#include "tui/timer.h"

#include <atomic>

namespace tui {

namespace {

std::atomic<std::uint32_t> machineTicks{0};
std::atomic<TickHandler> attached{&MachineTick};

static_assert(std::atomic<TickHandler>::is_always_lock_free,
              "the handler slot is read on the timer thread and in signal handlers");

}  // namespace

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
