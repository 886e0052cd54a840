// The seam between the console services and whatever shows the screen and
// delivers keys, mouse reports and time: the Linux terminal in the program,
// a scripted stand-in with virtual time in the tests. Above the console
// services only the program's start uses the interface, to plug its back
// end in (UseBackend); the rest sees this header only through the kit's
// headers, for its plain types (TimeOfDay, which GetTime gives the driver),
// and calls none of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tui/screen.h"

namespace tui {

using Nanoseconds = std::chrono::nanoseconds;
using Milliseconds = std::chrono::milliseconds;

// Mouse buttons as a driver reports them.
inline constexpr std::uint8_t LeftButton = 1;
inline constexpr std::uint8_t RightButton = 2;
inline constexpr std::uint8_t MiddleButton = 4;
inline constexpr std::uint8_t AllButtons = LeftButton | RightButton | MiddleButton;

// Pointer positions are in mouse units, 8 to a cell, counted from 0: cell
// (column, row), 1-based, starts at units ((column - 1) * 8, (row - 1) * 8).
inline constexpr int MouseUnitsPerCell = 8;
// The 1-based column or row under a position; integer division truncates
// toward zero, so -4 still gives 1.
constexpr int CellAtMouseUnits(int units) { return units / MouseUnitsPerCell + 1; }
// Where column or row `cell` starts, in mouse units.
constexpr int MouseUnitsAtCell(int cell) { return (cell - 1) * MouseUnitsPerCell; }

struct InputEvent {
    enum class Kind : std::uint8_t {
        Char,   // a key with a character code: `code` is the code page 866 byte
        Scan,   // a key without one: `code` is its PC scan code
        Mouse,  // a pointer report: `x`, `y`, `down`, `up`
        Break,  // the break key (Ctrl-C)
    };
    Kind kind = Kind::Char;
    std::uint8_t code = 0;
    std::int16_t x = 0;  // pointer position in mouse units
    std::int16_t y = 0;
    // The buttons the report gives as down and as let go. A terminal names
    // one button a report, or lets all of them go; which buttons are held
    // is the mouse driver's to keep (ButtonsHeldAfter).
    std::uint8_t down = 0;
    std::uint8_t up = 0;

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The buttons held once pointer report `report` follows `held`.
constexpr std::uint8_t ButtonsHeldAfter(std::uint8_t held, const InputEvent& report) {
    return static_cast<std::uint8_t>((held & ~report.up) | report.down);
}

// What may wait to be read, as on a PC: its keyboard buffer holds 15 keys
// and drops any typed while it is full, and its mouse driver reports where
// the pointer is and queues nothing. The console keeps at most
// `KeyBufferKeys` keys waiting, and so does a back end, but for the room the
// console gives it while it reads a line (Backend::SetKeyRoom); a back end
// also keeps at most `PressesKept` button presses (a burst of clicks beyond
// that moves the pointer only). The break key is never dropped.
inline constexpr std::size_t KeyBufferKeys = 15;
inline constexpr std::size_t PressesKept = 3;

struct TimeOfDay {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t hundredths = 0;
};

// As each of its waits ends (NextEvent, Sleep, BreakPending), a back end
// delivers the timer ticks due by then (tui::TickSchedule in tui/timer.h).
class Backend {
public:
    virtual ~Backend() = default;

    // Shows the frame. Called whenever the program is about to wait; the
    // back end keeps the frame it showed last and sends nothing when this
    // one is the same.
    virtual void Present(const Frame& frame) = 0;

    // The next input event, waiting at most `timeout` for it (forever when
    // there is none). Empty when the time ran out first.
    virtual std::optional<InputEvent> NextEvent(std::optional<Nanoseconds> timeout) = 0;

    // Lets `span` pass without taking any input: what arrives meanwhile stays
    // queued for later reads, in order.
    virtual void Sleep(Nanoseconds span);

    // From now on at most `keys` key events wait to be read; those waiting
    // beyond that are dropped, the last to arrive first. A PC reads the keys
    // of a line as fast as they come, so keys that arrive together (a paste,
    // a slow connection, a lab's automation) are not cut there: the console
    // gives the room of a line while it reads one and a keyboard buffer's
    // otherwise. A back end that bounds nothing may leave this alone.
    virtual void SetKeyRoom(std::size_t keys) { static_cast<void>(keys); }

    // True when the break key has been pressed and its event not yet taken.
    // A back end may end a Sleep early when it comes.
    virtual bool BreakPending() { return false; }

    // Monotonic time since some fixed point.
    virtual Nanoseconds Now() = 0;

    // The wall clock's time of day.
    virtual TimeOfDay LocalTime() = 0;

    // Ends the program: gives the terminal back, writes `report` on standard
    // output and `message` on standard error, and exits with `status`.
    [[noreturn]] virtual void Leave(int status, std::string_view report, std::string_view message) = 0;
};

// The back end the console services use; set once before the program starts.
void UseBackend(Backend& backend);
Backend& CurrentBackend();

}  // namespace tui
