// The fixture the console, kit and screen tests share: the machine as at
// program start, the scripted back end in use, and every frame it was shown
// kept, so a test can look at a picture that stood on the screen for a while
// (a pressed button) and not only at the last one.
//
// A test whose program waits on after its script has ended fails rather than
// hangs: the scripted back end throws ScriptExhausted (see there).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/scripted_backend.h"
#include "tui/backend.h"

namespace scripted {

struct ShownFrame {
    tui::Frame frame;
    tui::Nanoseconds at;  // virtual time when it was presented
};

// Passes everything to the scripted back end and notes each new frame.
class RecordingBackend final : public tui::Backend {
public:
    explicit RecordingBackend(ScriptedBackend& script) : script_(script) {}

    // A frame the same as the one before is no new picture, as on a terminal.
    void Present(const tui::Frame& frame) override {
        if (frames.empty() || !(frames.back().frame == frame)) frames.push_back({frame, script_.Now()});
        script_.Present(frame);
    }
    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds> timeout) override {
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
    ScriptedBackend& script_;
};

class ScriptedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        tui::UseBackend(recorder);
    }
    void TearDown() override { ResetState(); }

    // Back to program start; tests of more of the program put more back.
    virtual void ResetState() { ResetMachine(); }

    ScriptedBackend backend;
    RecordingBackend recorder{backend};
};

}  // namespace scripted
