// Writes any bytes through the console services (texts, characters,
// numbers, line ends, cursor moves off and on the screen, any colour
// numbers, clearing) and, at points the input chooses, renders the screen
// for the terminal against the frame rendered before, in the colour mode the
// input picks (on a terminal that erases in the current background, or now
// and then one that erases in its own), with the pointer and the text cursor
// where it says; a full redraw now and then in a window of another size, at
// least the screen's.
//
// The output is played on the tests' emulated terminal
// (tests/support/screen_emulator.h), which refuses, and so makes a finding
// of:
//  - a control byte of the content reaching the terminal: every byte below
//    0x20 and 0x7F must be a carriage return, a line feed or belong to one
//    of the renderer's own CSI sequences (cursor moves, erases, clearing,
//    colours, showing and hiding the cursor);
//  - anything that is not whole UTF-8;
//  - a glyph written past the last column without a cursor move first (the
//    terminal would wrap, and at row 25 scroll), anything but a carriage
//    return or an absolute move while a wrap is pending, a line feed on the
//    last row, a move off the screen;
//  - afterwards a picture that is not the frame to the eye: every cell's
//    glyph and colours, a space or a non-blinking full block only as its
//    colour, the pointer cell swapped, the cell under the text cursor
//    exactly, and the text cursor shown where the frame has it or hidden;
//  - in a window larger than the screen, a cell beyond the screen that is
//    not blank in the one colour all of them have had since there first
//    were any.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tests/support/screen_emulator.h"
#include "tui/console.h"
#include "tui/readback.h"
#include "tui/screen.h"
#include "tui/terminal/renderer.h"

namespace {

using tui::terminal::ColourMode;
using tui::terminal::Redraw;

void Finding(const std::string& what) { fuzz::Check(false, what.c_str()); }

enum class Step : std::uint8_t { Text, Char, Number, LineEnd, Move, TextColour, Background, Clear, Render, Count };

void WriteStep(FuzzedDataProvider& input, Step step) {
    switch (step) {
        case Step::Text: tui::WriteText(input.ConsumeRandomLengthString(300)); return;
        case Step::Char: tui::WriteChar(input.ConsumeIntegral<std::uint8_t>()); return;
        case Step::Number: tui::WriteNumber(input.ConsumeIntegral<long>()); return;
        case Step::LineEnd: tui::WriteLineEnd(); return;
        case Step::Move: tui::MoveCursor(input.ConsumeIntegralInRange(-3, 84), input.ConsumeIntegralInRange(-3, 28)); return;
        case Step::TextColour: tui::SetTextColor(input.ConsumeIntegralInRange(0, 255)); return;
        case Step::Background: tui::SetBackground(input.ConsumeIntegralInRange(0, 255)); return;
        case Step::Clear: tui::ClearScreen(); return;
        case Step::Render:
        case Step::Count: return;
    }
}

tui::Frame CurrentFrame(FuzzedDataProvider& input) {
    tui::Frame frame;
    frame.cells = tui::ScreenCells();
    frame.pointerVisible = input.ConsumeBool();
    frame.pointerX = input.ConsumeIntegralInRange(1, tui::ScreenWidth);
    frame.pointerY = input.ConsumeIntegralInRange(1, tui::ScreenHeight);
    frame.cursorVisible = input.ConsumeBool();
    frame.cursorX = tui::CursorX();
    frame.cursorY = tui::CursorY();
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto mode = static_cast<ColourMode>(input.ConsumeIntegralInRange(0, 3));
    tui::ResetConsole();
    const bool erasesInBackground = input.ConsumeIntegralInRange(0, 3) != 0;
    tui::terminal::Renderer renderer(mode, erasesInBackground);
    terminal_test::ScreenEmulator terminal(mode, Finding, erasesInBackground);
    bool first = true;
    std::string out;
    std::optional<int> beyond;  // the colour of the cells beyond the screen, once there were any

    const auto render = [&] {
        const tui::Frame next = CurrentFrame(input);
        // The back end redraws everything at the start and after the
        // terminal was resized or given back; in between it sends changes.
        const Redraw redraw = first || input.ConsumeIntegralInRange(0, 15) == 0 ? Redraw::Full : Redraw::Changes;
        if (redraw == Redraw::Full && input.ConsumeIntegralInRange(0, 3) == 0) {
            const int columns = input.ConsumeIntegralInRange(tui::ScreenWidth, tui::ScreenWidth + 20);
            const int rows = input.ConsumeIntegralInRange(tui::ScreenHeight, tui::ScreenHeight + 5);
            renderer.SetWindow(columns, rows);
            terminal.Resize(columns, rows);
        }
        out.clear();
        renderer.Render(next, redraw, out);
        terminal.Feed(out);
        terminal.Shows(next);
        first = false;
        const bool wide = terminal.Columns() > tui::ScreenWidth;
        if (!wide && terminal.Rows() == tui::ScreenHeight) return;
        if (!beyond) beyond = terminal.At(wide ? tui::ScreenWidth + 1 : 1, wide ? 1 : tui::ScreenHeight + 1).background;
        fuzz::Check(terminal.BeyondTheScreenNotIn(*beyond).empty(), "the cells beyond the screen are not of one colour");
    };

    while (input.remaining_bytes() > 0) {
        const auto step = static_cast<Step>(input.ConsumeIntegralInRange(0, static_cast<int>(Step::Count) - 1));
        if (step == Step::Render) render();
        else WriteStep(input, step);
    }
    render();
    return 0;
}
