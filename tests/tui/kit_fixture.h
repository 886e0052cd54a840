// Kit tests start from the state the program starts in, on the scripted back
// end, and keep every frame the console presents, so a test can look at a
// picture that stood on the screen for a while (a pressed button) and not
// only at the last one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "tests/support/scripted_backend.h"
#include "tests/support/screen_picture.h"
#include "tui/console.h"
#include "tui/mouse_driver.h"
#include "tui/program_exit.h"
#include "tui/timer.h"

namespace kit_test {

using namespace std::chrono_literals;

struct ShownFrame {
    tui::Frame frame;
    tui::Nanoseconds at;  // virtual time when it was presented
};

// Passes everything to the scripted back end and notes each frame.
class RecordingBackend final : public tui::Backend {
public:
    explicit RecordingBackend(scripted::ScriptedBackend& script) : script_(script) {}

    // A frame the same as the one before is no new picture, as on a terminal.
    void Present(const tui::Frame& frame) override {
        if (frames.empty() || !(frames.back().frame == frame)) frames.push_back({frame, script_.Now()});
        script_.Present(frame);
    }
    // Every turn of a wait comes here, so a loop that never ends (a pick loop
    // missing the click meant for it) fails the test instead of hanging it.
    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds> timeout) override {
        if (script_.Now() > WaitLimit) throw std::runtime_error("still waiting after an hour of virtual time");
        return script_.NextEvent(timeout);
    }
    void Sleep(tui::Nanoseconds span) override { script_.Sleep(span); }
    bool BreakPending() override { return script_.BreakPending(); }
    tui::Nanoseconds Now() override { return script_.Now(); }
    tui::TimeOfDay LocalTime() override { return script_.LocalTime(); }
    [[noreturn]] void Leave(int status, std::string_view report, std::string_view message) override {
        script_.Leave(status, report, message);
    }

    std::vector<ShownFrame> frames;

private:
    static constexpr tui::Nanoseconds WaitLimit = 1h;
    scripted::ScriptedBackend& script_;
};

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::ResetMachine();
        tui::UseBackend(recorder);
    }

    // A screen of spaces in light grey on magenta, a pair no primitive uses,
    // so that untouched cells stand out in a colour map as '.'.
    static void MarkUntouched() {
        tui::SetTextColor(7);
        tui::SetBackground(5);
        tui::ClearScreen();
    }

    tui::Nanoseconds Now() { return script.Now(); }

    scripted::ScriptedBackend script;
    RecordingBackend recorder{script};
};

}  // namespace kit_test
