// The console's own data, shared by the files that implement the console
// services (console.cpp, keyboard.cpp, line_input.cpp, program_exit.cpp).
// Outside them only tests include it: the console's own, to run the input
// pump by itself and to compare with a blank screen, and every test that
// reads the screen back (tui/readback.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "tui/backend.h"
#include "tui/console.h"
#include "tui/screen.h"
#include "base/text.h"

namespace tui::detail {

// Keys waiting to be read, at most `KeyBufferKeys` of them as in a PC's
// keyboard buffer: a key typed while it is full is dropped. A key without a
// character code is one key read as two bytes, 0 and then its scan code.
struct KeyQueue {
    struct Key {
        std::uint8_t code = 0;  // 0: a key without a character code
        std::uint8_t scanCode = 0;
    };
    std::array<Key, KeyBufferKeys> waiting{};
    std::size_t head = 0;
    std::size_t count = 0;
    std::optional<std::uint8_t> scanHalf;  // the scan code still to read of a key read as 0

    bool Empty() const { return count == 0 && !scanHalf; }
    void Push(Key key) {
        if (count == waiting.size()) return;
        waiting[(head + count) % waiting.size()] = key;
        ++count;
    }
    std::uint8_t Pop() {
        if (scanHalf) return *std::exchange(scanHalf, std::nullopt);
        const Key key = waiting[head];
        head = (head + 1) % waiting.size();
        --count;
        if (key.code == 0) scanHalf = key.scanCode;
        return key.code;
    }
    void Clear() {
        head = count = 0;
        scanHalf.reset();
    }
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
    InputLine lineBuffer;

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
