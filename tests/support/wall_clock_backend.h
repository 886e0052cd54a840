// A back end whose waits take real time, for journals shared with other
// processes: nothing is typed, and the end throws as the scripted one does.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/scripted_backend.h"
#include "tui/backend.h"

namespace test_support {

class WallClockBackend final : public tui::Backend {
public:
    void Present(const tui::Frame&) override {}
    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds> timeout) override {
        if (timeout) std::this_thread::sleep_for(*timeout);
        return std::nullopt;
    }
    tui::Nanoseconds Now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
    tui::TimeOfDay LocalTime() override { return {}; }
    [[noreturn]] void Leave(int status, std::string_view report, std::string_view message) override {
        throw scripted::ProgramEnded{status, std::string(report), std::string(message)};
    }
};

}  // namespace test_support
