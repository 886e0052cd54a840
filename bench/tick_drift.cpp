// How well the timer tick keeps step with the monotonic clock: the terminal
// back end runs for SECONDS (default 60) with the machine's period
// (65536 / 1193182 s), the main line going through waits as the program
// does (timeouts from 13 ms to 4.5 s, the pick loop's sleeps, looks for the
// break key), and at the end of every wait the ticks delivered so far are
// compared with those due by the monotonic clock since the start.
//
//   exam_tick_drift [SECONDS]
//
// Prints the ticks delivered against those due, the most ticks a wait's end
// found missing or early, the drift in parts per million at the end, and how
// long after its due time a tick reached the handler (the wait it fell due
// in had to end first).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tui/terminal/terminal_backend.h"
#include "tui/timer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Stamps of the ticks as they reach the handler.
constexpr std::size_t MaxTicks = 200'000;  // over three hours at 18.2 a second
std::vector<Clock::time_point> Stamps(MaxTicks);
std::size_t TickCount = 0;

void StampTick() noexcept {
    if (TickCount < MaxTicks) Stamps[TickCount] = Clock::now();
    ++TickCount;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One wait of the program's kinds, in turn.
void Wait(tui::terminal::TerminalBackend& backend, std::size_t turn) {
    constexpr std::array<std::chrono::milliseconds, 6> Timeouts = {13ms, 300ms, 500ms, 1100ms, 2000ms, 4500ms};
    switch (turn % 3) {
        case 0: backend.NextEvent(Timeouts[turn / 3 % Timeouts.size()]); break;
        case 1: backend.Sleep(300ms); break;
        default: backend.BreakPending(); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
        return 2;
    }
    std::array<int, 2> input{};
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (::pipe(input.data()) != 0 || devNull < 0) {
        std::perror("tick_drift");
        return 1;
    }
    tui::SetTickHandler(StampTick);
    const auto before = Clock::now();
    tui::terminal::TerminalBackend backend({input[0], devNull, -1}, tui::terminal::ColourMode::Ansi16);
    const auto after = Clock::now();  // the back end's ticks count from between these two
    const auto end = after + std::chrono::seconds(seconds);

    const auto period = tui::MachineTickPeriod;
    std::int64_t mostMissing = 0;  // ticks surely due by a wait's end, not delivered
    std::int64_t mostEarly = 0;    // ticks delivered that were not yet due
    std::size_t waits = 0;
    Clock::time_point look = after;
    while (look < end) {
        Wait(backend, waits++);
        look = Clock::now();
        const auto delivered = static_cast<std::int64_t>(TickCount);
        mostMissing = std::max(mostMissing, static_cast<std::int64_t>(tui::TicksWithin(period, look - after)) - delivered);
        mostEarly = std::max(mostEarly, delivered - static_cast<std::int64_t>(tui::TicksWithin(period, look - before)));
    }
    const std::size_t count = std::min(TickCount, MaxTicks);
    if (count < 2) {
        std::fprintf(stderr, "tick_drift: only %zu ticks came\n", count);
        return 1;
    }
    const double periodSeconds = static_cast<double>(period.numerator) / static_cast<double>(period.denominator);
    const auto due = static_cast<double>(tui::TicksWithin(period, look - after));
    const double driftPpm = (static_cast<double>(TickCount) - due) / due * 1e6;

    // Lateness of tick k (1-based) against its due time start + k periods.
    double worstLate = 0;
    double sumLate = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double late = Seconds(Stamps[i] - (after + tui::TickOffset(period, i + 1)));
        worstLate = std::max(worstLate, late);
        sumLate += late;
    }
    std::printf("ticks: %zu delivered in %.3f s; due in that time at the machine's rate of %.4f a second: %.0f\n",
                TickCount, Seconds(look - after), 1.0 / periodSeconds, due);
    std::printf("at the end of each of %zu waits: at most %lld ticks due and not delivered, %lld delivered early\n",
                waits, static_cast<long long>(mostMissing), static_cast<long long>(mostEarly));
    std::printf("drift against the monotonic clock: %+.2f ppm (ticks delivered against ticks due, at the end)\n",
                driftPpm);
    std::printf("a tick reached the handler after its due time: mean %.1f ms, worst %.1f ms (the wait it fell in ended)\n",
                sumLate / static_cast<double>(count) * 1e3, worstLate * 1e3);
    return 0;
}
