// Reading keys, testing for a waiting key, and waiting. The screen is shown
// before every wait, so a drawing reaches the terminal as one frame.
#include <chrono>

#include "tui/console.h"
#include "tui/console_state.h"
#include "tui/mouse_driver.h"
#include "tui/program_exit.h"

namespace tui {

using detail::Console;

namespace detail {

bool PumpInput(std::optional<Nanoseconds> timeout) {
    const auto event = CurrentBackend().NextEvent(timeout);
    if (!event) return false;
    switch (event->kind) {
        case InputEvent::Kind::Char:
            Console.keys.Push(event->code);
            break;
        case InputEvent::Kind::Scan:
            // Both halves or neither, so a full buffer never leaves a lone 0.
            if (Console.keys.Room() >= 2) {
                Console.keys.Push(0);
                Console.keys.Push(event->code);
            }
            break;
        case InputEvent::Kind::Mouse:
            AcceptMouseReport(*event);
            break;
        case InputEvent::Kind::Break:
            Break();
    }
    return true;
}

}  // namespace detail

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
}

void AwaitInput(Milliseconds limit) {
    if (!Console.keys.Empty()) return;
    Present();
    detail::PumpInput(limit);
}

}  // namespace tui
