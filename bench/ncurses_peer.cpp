// The exam program over ncursesw instead of our own renderer: the same test
// driver and screens, with a back end that hands every frame to ncurses and
// lets its screen update (doupdate) choose the bytes. What it reads and how
// it decodes keys and mouse reports are ours, so both programs see the same
// input and draw the same frames at the same points: only the bytes that
// show them differ. For the byte comparison of bench/bytes_vs_ncurses only;
// the program itself never links ncurses.
//
// Colours as ncurses can ask them of the terminal TERM names: the VGA
// colour's entry of the 256-colour palette where it has 256 colours, else
// the 16 ANSI colours, and with 8 (TERM=xterm) bold for the bright text
// colours. ncurses takes no 24-bit colours at TERM=xterm-256color.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <optional>

#include "program/driver.h"
#include "tui/backend.h"
#include "base/cp866.h"
#include "tui/terminal/terminal_colours.h"
#include "tui/terminal/escape_codes.h"
#include "tui/terminal/input_decoder.h"
#include "tui/terminal/renderer.h"
#include "tui/timer.h"

namespace {

using tui::terminal::SteadyTime;
namespace esc = tui::terminal::esc;

class NcursesBackend final : public tui::Backend {
public:
    NcursesBackend() {
        std::setlocale(LC_ALL, "");
        initscr();
        raw();
        noecho();
        nonl();
        typeahead(-1);  // never cut an update short for input waiting
        curs_set(0);
        if (has_colors()) start_color();
        // Mouse reporting as the program asks for it, so that both get the
        // same reports.
        WriteRaw(esc::MouseButtonsOn);
        WriteRaw(esc::MouseMotionOn);
        WriteRaw(esc::MouseSgrOn);
    }

    void Present(const tui::Frame& frame) override {
        for (int y = 1; y <= tui::ScreenHeight; ++y) {
            for (int x = 1; x <= tui::ScreenWidth; ++x) {
                const tui::terminal::CellStyle style = tui::terminal::StyleOf(frame, x, y);
                attr_t attrs = style.blinking ? A_BLINK : A_NORMAL;
                const short pair = Pair(style.foreground, style.background, attrs);
                const wchar_t glyph[2] = {static_cast<wchar_t>(tui::Cp866Glyphs[frame.cells[tui::CellIndex(x, y)].ch]), 0};
                cchar_t cell{};
                setcchar(&cell, glyph, attrs, pair, nullptr);
                mvadd_wch(y - 1, x - 1, &cell);  // the last cell gives ERR, but is stored
            }
        }
        if (frame.cursorVisible) {
            curs_set(1);
            move(frame.cursorY - 1, frame.cursorX - 1);
        } else {
            curs_set(0);
        }
        refresh();
    }

    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds> timeout) override {
        const SteadyTime start = std::chrono::steady_clock::now();
        const std::optional<SteadyTime> deadline =
            timeout ? std::optional(start + std::chrono::ceil<SteadyTime::duration>(*timeout)) : std::nullopt;
        bool looked = false;
        for (;;) {
            const SteadyTime now = std::chrono::steady_clock::now();
            decoder_.Tick(now);
            if (auto event = decoder_.NextEvent()) return event;
            if (deadline && now >= *deadline && looked) return std::nullopt;
            looked = true;
            Await(deadline);
        }
    }

    void Sleep(tui::Nanoseconds span) override {
        const SteadyTime end = std::chrono::steady_clock::now() + std::chrono::ceil<SteadyTime::duration>(span);
        while (std::chrono::steady_clock::now() < end && !decoder_.HasBreak()) Await(end);
    }

    bool BreakPending() override {
        Await(std::chrono::steady_clock::now());
        return decoder_.HasBreak();
    }

    tui::Nanoseconds Now() override {
        return std::chrono::duration_cast<tui::Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }

    tui::TimeOfDay LocalTime() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
                static_cast<std::uint8_t>(local.tm_sec), 0};
    }

    [[noreturn]] void Leave(int status, std::string_view report, std::string_view message) override {
        WriteRaw(esc::MouseSgrOff);
        WriteRaw(esc::MouseMotionOff);
        WriteRaw(esc::MouseButtonsOff);
        endwin();
        std::fwrite(report.data(), 1, report.size(), stdout);
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fflush(nullptr);
        _exit(status);
    }

private:
    static void WriteRaw(std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }

    // One wait for input until `until` (or the decoder's own deadline); what
    // came is fed to the decoder.
    void Await(std::optional<SteadyTime> until) {
        std::optional<SteadyTime> wake = until;
        if (const auto own = decoder_.Deadline(); own && (!wake || *own < *wake)) wake = own;
        int ms = -1;
        if (wake) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - std::chrono::steady_clock::now());
            ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, ms);
        ticks_.DeliverDue(std::chrono::steady_clock::now() - ticksStart_);  // as the program's back end does
        if (ready <= 0) return;
        std::array<char, 4096> bytes{};
        const ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
        if (n <= 0) Leave(129, "", "");  // the terminal is gone
        decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)), std::chrono::steady_clock::now());
    }

    // The colour pair for a text colour and background, made at first use.
    short Pair(int foreground, int background, attr_t& attrs) {
        if (!has_colors()) return 0;
        int fg = 0;
        int bg = 0;
        if (COLORS >= 256) {
            fg = tui::terminal::VgaToXterm256[static_cast<std::size_t>(foreground)];
            bg = tui::terminal::VgaToXterm256[static_cast<std::size_t>(background)];
        } else {
            const auto ansi = [](int c) { return tui::terminal::VgaToAnsi[static_cast<std::size_t>(c & 7)]; };
            fg = ansi(foreground) + (COLORS >= 16 && foreground >= 8 ? 8 : 0);
            bg = ansi(background) + (COLORS >= 16 && background >= 8 ? 8 : 0);
            if (COLORS < 16 && foreground >= 8) attrs |= A_BOLD;
        }
        auto& pair = pairs_[static_cast<std::size_t>(foreground * 16 + background)];
        if (pair == 0 && nextPair_ < COLOR_PAIRS) {
            pair = nextPair_++;
            init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
        }
        return pair;
    }

    tui::terminal::InputDecoder decoder_;
    SteadyTime ticksStart_ = std::chrono::steady_clock::now();
    tui::TickSchedule ticks_;
    std::array<short, 256> pairs_{};
    short nextPair_ = 1;
};

}  // namespace

int main() {
    static NcursesBackend backend;
    tui::UseBackend(backend);
    exam::RunExam();
}
