// How well the timer tick keeps step with the monotonic clock: the tick
// thread runs with the machine's period (65536 / 1193182 s) for SECONDS
// (default 60), every tick's arrival is stamped, and the time from the first
// tick to the last is compared with what that many periods should take.
//
//   exam_tick_drift [SECONDS]
//
// Prints the ticks counted, the rate, the drift in parts per million and how
// late single ticks came (against their own due time).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tui/terminal/tick_thread.h"
#include "tui/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stamps of the ticks; the handler runs on the tick thread alone.
constexpr std::size_t MaxTicks = 200'000;  // over three hours at 18.2 a second
std::vector<Clock::time_point> Stamps(MaxTicks);
std::atomic<std::size_t> TickCount{0};

void StampTick() noexcept {
    const std::size_t k = TickCount.load(std::memory_order_relaxed);
    if (k < MaxTicks) Stamps[k] = Clock::now();
    TickCount.store(k + 1, std::memory_order_release);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
        return 2;
    }
    tui::SetTickHandler(StampTick);
    const auto started = Clock::now();
    {
        tui::terminal::TickThread ticks;  // the machine's period
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        ticks.Stop();
    }
    const std::size_t count = std::min(TickCount.load(std::memory_order_acquire), MaxTicks);
    if (count < 2) {
        std::fprintf(stderr, "tick_drift: only %zu ticks came\n", count);
        return 1;
    }
    const auto period = tui::MachineTickPeriod;
    const double periodSeconds = static_cast<double>(period.numerator) / static_cast<double>(period.denominator);
    const double measured = Seconds(Stamps[count - 1] - Stamps[0]);
    const double expected = static_cast<double>(count - 1) * periodSeconds;
    const double driftPpm = (measured - expected) / expected * 1e6;

    // Lateness of tick k (1-based) against its due time start + k periods;
    // the start is just before the thread was made.
    double worstLate = 0;
    double sumLate = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto due = started + tui::TickOffset(period, i + 1);
        const double late = Seconds(Stamps[i] - due);
        worstLate = std::max(worstLate, late);
        sumLate += late;
    }
    std::printf("ticks: %zu in %.3f s (%.4f per second; the machine's rate is %.4f)\n", count, measured,
                static_cast<double>(count - 1) / measured, 1.0 / periodSeconds);
    std::printf("drift against the monotonic clock: %+.2f ppm (first to last tick)\n", driftPpm);
    std::printf("lateness of a tick after its due time: mean %.1f us, worst %.1f us\n",
                sumLate / static_cast<double>(count) * 1e6, worstLate * 1e6);
    return 0;
}
