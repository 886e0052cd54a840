// Reading keys, testing for a waiting key, and waiting. The screen is shown
// before every wait, so a drawing reaches the terminal as one frame.
#include <chrono>
#include <optional>
#include <utility>

#include "tui/console.h"
#include "tui/console_state.h"
#include "tui/mouse_driver.h"
#include "tui/program_exit.h"

namespace tui {

using detail::Console;

namespace {

void Deliver(const InputEvent& event) {
    ++Console.delivered;
    switch (event.kind) {
        case InputEvent::Kind::Char:
            Console.keys.Push({event.code, 0});
            break;
        case InputEvent::Kind::Scan:
            Console.keys.Push({0, event.code});
            break;
        case InputEvent::Kind::Mouse:
            AcceptMouseReport(event);
            break;
        case InputEvent::Kind::Break:
            Break();
    }
}

std::optional<InputEvent> Take(std::optional<Nanoseconds> timeout) {
    if (auto held = std::exchange(Console.heldBack, std::nullopt)) return held;
    return CurrentBackend().NextEvent(timeout);
}

// True for a pointer report that puts down a button not held before it.
bool PressesAButton(const InputEvent& event) {
    return event.kind == InputEvent::Kind::Mouse && (event.down & ~ButtonsHeld()) != 0;
}

// While a line is read, keys that arrive together wait for it up to what a
// line takes, its Enter and a keyboard buffer's worth after it (the next
// field's start); any other reader takes no more than the keyboard buffer
// holds, so a flood of keys that outlasts the fields is cut there, before
// the buttons.
constexpr std::size_t LineKeyRoom = LineInputLimit + 1 + KeyBufferKeys;

}  // namespace

// A click is taken whole: after a press, the pointer reports that have
// already arrived up to its release are delivered with it.
bool detail::PumpInput(std::optional<Nanoseconds> timeout) {
    CurrentBackend().SetKeyRoom(Console.readingLine ? LineKeyRoom : KeyBufferKeys);
    const auto event = Take(timeout);
    if (!event) return false;
    const bool press = PressesAButton(*event);
    Deliver(*event);
    if (press) TakeArrivedRelease();
    return true;
}

void TakeArrivedRelease() {
    while (ButtonsHeld() != 0) {
        auto next = Take(Nanoseconds::zero());
        if (!next) return;
        if (next->kind != InputEvent::Kind::Mouse || PressesAButton(*next)) {
            Console.heldBack = next;  // the next reader takes it
            return;
        }
        Deliver(*next);
    }
}

std::uint8_t ReadKey() {
    Present();
    while (Console.keys.Empty()) detail::PumpInput(std::nullopt);
    return Console.keys.Pop();
}

bool KeyWaiting() {
    if (!Console.keys.Empty()) return true;
    Present();
    detail::PumpInput(Nanoseconds::zero());
    return !Console.keys.Empty();
}

void Delay(unsigned ms) {
    Present();
    CurrentBackend().Sleep(Milliseconds(ms));
    // The break key acts when the wait is over, as at a key read: a test
    // cannot go on to score and write the journal after it.
    BreakIfPressed();
}

void BreakIfPressed() {
    if (CurrentBackend().BreakPending()) Break();
}

std::uint32_t InputDelivered() { return Console.delivered; }

void SleepUntilInput(std::uint32_t seen) {
    if (!Console.keys.Empty() || Console.delivered != seen) return;
    Present();
    detail::PumpInput(std::nullopt);
}

}  // namespace tui
