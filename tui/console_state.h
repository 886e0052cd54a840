// The console's own data, shared by the files that implement the console
// services (console.cpp, keyboard.cpp, line_input.cpp, program_exit.cpp).
// Outside tui/ only the console's own tests include it, to run the input pump
// by itself and to compare with a blank screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tui/backend.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace tui::detail {

// Keys waiting to be read. A key without a character code takes two places:
// 0 and its scan code.
struct KeyQueue {
    static constexpr std::size_t Capacity = 128;
    std::array<std::uint8_t, Capacity> bytes{};
    std::size_t head = 0;
    std::size_t count = 0;

    bool Empty() const { return count == 0; }
    std::size_t Room() const { return Capacity - count; }
    void Push(std::uint8_t b) {
        if (count == Capacity) return;  // a full keyboard buffer drops the key
        bytes[(head + count) % Capacity] = b;
        ++count;
    }
    std::uint8_t Pop() {
        const std::uint8_t b = bytes[head];
        head = (head + 1) % Capacity;
        --count;
        return b;
    }
    void Clear() { head = count = 0; }
};

struct ConsoleState {
    CellGrid cells = BlankCells();
    std::uint8_t attr = 0x07;  // light grey on black, as at power-on
    int cursorX = 1;
    int cursorY = 1;
    bool readingLine = false;  // the text cursor is shown only while a line is read
    KeyQueue keys;
    // An event taken from the back end ahead of time, for the next reader.
    std::optional<InputEvent> heldBack;
    // Events delivered so far, for a wait that must not sleep past one.
    std::uint32_t delivered = 0;
    // The last line read, which Ctrl-D and Ctrl-F can enter again.
    Text<126> lineBuffer;

    static CellGrid BlankCells() {
        CellGrid grid;
        grid.fill(Cell{' ', 0x07});
        return grid;
    }
};

extern ConsoleState Console;

// Waits at most `timeout` (forever when empty) for input, then takes every
// event that has arrived and delivers it: keys into the queue, pointer reports
// to the mouse driver, the break key into Break(). False when none came in time.
bool PumpInput(std::optional<Nanoseconds> timeout);

}  // namespace tui::detail
