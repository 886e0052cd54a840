// The renderer's fixture: a renderer and the emulated terminal that plays
// what it sends, so a test can show frames and look at the picture and the
// bytes. What the terminal refuses is a failure of the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_emulator.h"
#include "tui/screen.h"
#include "tui/terminal/renderer.h"

namespace terminal_test {

// The emulator's failure callback for a GoogleTest test.
inline void AddTestFailure(const std::string& what) { ADD_FAILURE() << what; }

struct RenderedTerminal {
    explicit RenderedTerminal(tui::terminal::ColourMode mode, bool erasesInBackground = true)
        : renderer(mode, erasesInBackground), screen(mode, AddTestFailure, erasesInBackground) {}

    // Renders `frame` (in full, or as the changes from the frame before) and
    // plays the bytes on the screen, which must take them; gives the bytes.
    std::string Show(const tui::Frame& frame, tui::terminal::Redraw redraw = tui::terminal::Redraw::Changes) {
        std::string out;
        renderer.Render(frame, redraw, out);
        EXPECT_TRUE(screen.Feed(out)) << "the terminal refused what the renderer sent";
        return out;
    }

    // The window grows or shrinks, and the renderer is told so.
    void Resize(int columns, int rows) {
        renderer.SetWindow(columns, rows);
        screen.Resize(columns, rows);
    }

    tui::terminal::Renderer renderer;
    ScreenEmulator screen;
};

}  // namespace terminal_test
