// A back end for tests: the console services over the virtual screen, with a
// script of keys and pointer reports and a virtual clock. Waiting advances the
// clock, and the clock drives the timer tick on the calling thread, so a
// fifteen-minute time limit passes in a few milliseconds of real time.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "tui/backend.h"
#include "tui/timer.h"

namespace scripted {

// Thrown by Leave: the program has ended with this status and these outputs.
struct ProgramEnded {
    int status = 0;
    std::string report;   // what went to standard output
    std::string message;  // what went to standard error
};

// Thrown when the program waits for input after the script has ended: forever,
// or still polling hours of virtual time later.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptedBackend final : public tui::Backend {
public:
    ScriptedBackend();

    // --- the script, in the order the events arrive ---
    ScriptedBackend& Type(std::string_view cp866Bytes);  // one key per byte (13 is Enter)
    ScriptedBackend& Key(std::uint8_t code);             // a key with a character code
    ScriptedBackend& ScanKey(std::uint8_t scanCode);     // a key without one
    ScriptedBackend& MouseAt(std::int16_t x, std::int16_t y, std::uint8_t buttons = 0);  // a report: exactly `buttons` down
    ScriptedBackend& ClickCell(int column, int row, std::uint8_t buttons = tui::LeftButton);  // move, press, release
    ScriptedBackend& Pause(tui::Nanoseconds gap);        // nothing arrives for this long
    ScriptedBackend& BreakKey();

    // --- virtual time ---
    // Passes time, dispatching every timer tick that falls into it; scripted
    // pauses at the head of the script pass with it.
    void Advance(tui::Nanoseconds span);
    std::uint64_t TicksDispatched() const { return ticks_.Delivered(); }
    void SetLocalTime(tui::TimeOfDay time) { localTime_ = time; }

    // --- what the program did ---
    const tui::Frame& LastFrame() const { return lastFrame_; }
    int PresentCount() const { return presents_; }  // frames unlike the one before
    bool ScriptDone() const { return script_.empty(); }

    // --- tui::Backend ---
    void Present(const tui::Frame& frame) override;
    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds> timeout) override;
    void Sleep(tui::Nanoseconds span) override { Advance(span); }
    bool BreakPending() override;
    tui::Nanoseconds Now() override { return now_; }
    tui::TimeOfDay LocalTime() override { return localTime_; }
    [[noreturn]] void Leave(int status, std::string_view report, std::string_view message) override;

private:
    void PassTime(tui::Nanoseconds span);

    using Step = std::variant<tui::InputEvent, tui::Nanoseconds>;
    std::deque<Step> script_;
    tui::Nanoseconds now_{0};
    tui::TickSchedule ticks_;
    tui::TimeOfDay localTime_{10, 30, 15, 42};
    tui::Frame lastFrame_{};
    int presents_ = 0;
    tui::Nanoseconds lastScripted_{0};  // when the last scripted event was taken
    static constexpr tui::Nanoseconds IdleLimit = std::chrono::hours(3);
};

// The console, mouse driver and timer as at program start, with no release
// hook and no notes for the way out: what every test of the console begins
// from (test_support::ResetEverything puts back the exam core too).
void ResetMachine();

// The time of timer tick k after the start, exactly (tui::TickOffset).
tui::Nanoseconds TickTime(std::uint64_t k);

}  // namespace scripted
