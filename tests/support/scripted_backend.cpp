/*
 * Plays a queue of scripted input events and pauses against a simulated clock, so a test does no
 * real waiting. The builder calls append steps; NextEvent hands out events and uses up pauses,
 * while Advance uses up pauses alone. Both move time through PassTime, which also delivers the
 * ticks that have come due. Leaving the program, or waiting too far past the script's end,
 * surfaces as an exception.
 */
#include "tests/support/scripted_backend.h"

#include "tui/console.h"
#include "tui/mouse_driver.h"
#include "tui/program_exit.h"
#include "tui/timer.h"

namespace scripted {

using tui::InputEvent;
using tui::Nanoseconds;

void ResetMachine() {
    tui::ResetConsole();
    tui::ResetMouse();
    tui::ResetTimer();
    tui::SetReleaseHook(nullptr);
    tui::ClearLeavingNotes();
}

Nanoseconds TickTime(std::uint64_t k) { return tui::TickOffset(tui::MachineTickPeriod, k); }

ScriptedBackend::ScriptedBackend() = default;

ScriptedBackend& ScriptedBackend::Type(std::string_view cp866Bytes) {
    for (char c : cp866Bytes) Key(static_cast<std::uint8_t>(c));
    return *this;
}

ScriptedBackend& ScriptedBackend::Key(std::uint8_t code) {
    script_.emplace_back(InputEvent{InputEvent::Kind::Char, code, 0, 0, 0});
    return *this;
}

ScriptedBackend& ScriptedBackend::ScanKey(std::uint8_t scanCode) {
    script_.emplace_back(InputEvent{InputEvent::Kind::Scan, scanCode, 0, 0, 0});
    return *this;
}

ScriptedBackend& ScriptedBackend::MouseAt(std::int16_t x, std::int16_t y, std::uint8_t buttons) {
    // The report gives the whole button state: these down, the others let go.
    script_.emplace_back(InputEvent{InputEvent::Kind::Mouse, 0, x, y, buttons, static_cast<std::uint8_t>(tui::AllButtons & ~buttons)});
    return *this;
}

// Moves there with the buttons up, presses, then lets go, so the press arrives as a change at a
// position already reported.
ScriptedBackend& ScriptedBackend::ClickCell(int column, int row, std::uint8_t buttons) {
    const auto x = static_cast<std::int16_t>(tui::MouseUnitsAtCell(column));
    const auto y = static_cast<std::int16_t>(tui::MouseUnitsAtCell(row));
    MouseAt(x, y, 0);
    MouseAt(x, y, buttons);
    return MouseAt(x, y, 0);
}

ScriptedBackend& ScriptedBackend::Pause(Nanoseconds gap) {
    script_.emplace_back(gap);
    return *this;
}

ScriptedBackend& ScriptedBackend::BreakKey() {
    script_.emplace_back(InputEvent{InputEvent::Kind::Break, 3, 0, 0, 0});
    return *this;
}

void ScriptedBackend::Advance(Nanoseconds span) {
    // Time that passes while the program does not read input still brings the
    // next scripted events in: what has arrived stays queued, and the pauses
    // after it run down.
    Nanoseconds left = span;
    for (auto step = script_.begin(); left > Nanoseconds::zero() && step != script_.end();) {
        auto* gap = std::get_if<Nanoseconds>(&*step);
        if (gap == nullptr) {
            ++step;
            continue;
        }
        if (*gap > left) {
            *gap -= left;
            break;
        }
        left -= *gap;
        step = script_.erase(step);
    }
    // The clock moves by the whole span, even where the pauses were shorter: with pauses of 30 and
    // 50, a span of 40 removes the first and leaves 40 of the second.
    PassTime(span);
}

void ScriptedBackend::PassTime(Nanoseconds span) {
    if (span <= Nanoseconds::zero()) return;
    now_ += span;
    ticks_.DeliverDue(now_);
}

void ScriptedBackend::Present(const tui::Frame& frame) {
    // The first frame counts even if it equals the initial lastFrame_.
    if (presents_ > 0 && frame == lastFrame_) return;  // unchanged: a terminal would be sent nothing
    lastFrame_ = frame;
    ++presents_;
}

// With a timeout of 50, a pause of 80 shrinks to 30 and nothing is returned; a pause of 30 is used
// up and the search goes on with 20 left. A pause equal to the timeout still lets the event behind
// it through.
std::optional<InputEvent> ScriptedBackend::NextEvent(std::optional<Nanoseconds> timeout) {
    while (!script_.empty()) {
        if (auto* event = std::get_if<InputEvent>(&script_.front())) {
            const InputEvent next = *event;
            script_.pop_front();
            lastScripted_ = now_;
            return next;
        }
        auto& gap = std::get<Nanoseconds>(script_.front());
        if (timeout && *timeout < gap) {
            gap -= *timeout;
            PassTime(*timeout);
            return std::nullopt;
        }
        // Copied first, because gap refers into the element that pop_front destroys.
        const Nanoseconds passed = gap;
        script_.pop_front();
        PassTime(passed);
        if (timeout) *timeout -= passed;
    }
    // An unlimited wait could never end once the script is empty.
    if (!timeout) throw ScriptExhausted("the program waits for input after the end of the script");
    // A program that keeps polling long after the script ended would never stop.
    if (now_ - lastScripted_ > IdleLimit) throw ScriptExhausted("the program is still waiting hours after the end of the script");
    PassTime(*timeout);
    return std::nullopt;
}

bool ScriptedBackend::BreakPending() {
    // Only what has arrived by now: the events up to the next pause.
    for (const Step& step : script_) {
        const auto* event = std::get_if<InputEvent>(&step);
        if (event == nullptr) return false;
        if (event->kind == InputEvent::Kind::Break) return true;
    }
    return false;
}

// Throwing unwinds to the test instead of ending its process; the texts are copied because the
// views may not outlive the unwinding.
void ScriptedBackend::Leave(int status, std::string_view report, std::string_view message) {
    throw ProgramEnded{status, std::string(report), std::string(message)};
}

}  // namespace scripted
