// The console services' back end on a Linux terminal: frames rendered and
// written with one write(), input read and decoded in one poll() on the
// terminal and the window-change pipe; the timer ticks due are delivered as
// each poll ends.
#pragma once

#include <string>

#include "tui/backend.h"
#include "tui/terminal/input_decoder.h"
#include "tui/terminal/renderer.h"
#include "tui/timer.h"

namespace tui::terminal {

// Where the back end reads and writes. Tests pass pipes or a pseudo-terminal.
struct TerminalChannels {
    int input = -1;   // keys and mouse reports
    int output = -1;  // the screen; also asked for the window size
    int wake = -1;    // readable after a window size change; -1 for none
};

class TerminalBackend final : public Backend {
public:
    // The machine's ticks fall due from now on. `erasesInBackground`: see
    // ErasesInBackground (terminal_kind.h).
    TerminalBackend(TerminalChannels channels, ColourMode mode, bool erasesInBackground = true);

    // The words shown, UTF-8, while the window is smaller than the screen, in
    // the program's words; a view that lives as long as the back end. None:
    // the window is left blank then.
    void SetSizeNotice(std::string_view notice) { sizeNotice_ = notice; }

    void Present(const Frame& frame) override;
    std::optional<InputEvent> NextEvent(std::optional<Nanoseconds> timeout) override;
    void Sleep(Nanoseconds span) override;
    bool BreakPending() override;
    Nanoseconds Now() override;
    TimeOfDay LocalTime() override;
    void SetKeyRoom(std::size_t keys) override { decoder_.SetKeyRoom(keys); }
    [[noreturn]] void Leave(int status, std::string_view report, std::string_view message) override;

private:
    bool WindowTooSmall() const;
    void ReadWindowSize();
    void ActOnArrivedSignals();
    void StopForShell(int signal);
    void Show(Redraw redraw);
    void PollOnce(std::optional<SteadyTime> wakeAt, SteadyTime now);
    bool ReadInput(SteadyTime now);
    [[noreturn]] void EndOnHangUp();
    void Write(std::string_view bytes);

    TerminalChannels channels_;
    SteadyTime ticksStart_;  // tick k is due k periods after this
    TickSchedule ticks_;
    Renderer renderer_;
    InputDecoder decoder_;
    Frame shown_{};              // the frame the program presented last
    bool fullRedrawDue_ = true;  // the terminal shows something else than `shown_`
    std::string_view sizeNotice_;
    bool noticeShown_ = false;
    int columns_ = ScreenWidth;
    int rows_ = ScreenHeight;
    std::string out_;  // one frame's bytes; kept so its room is reused
};

}  // namespace tui::terminal
