// Presenting a pointer move of one cell: the cell the pointer leaves gets its
// own colours back and the cell it enters is drawn in swapped colours, so two
// cells change. The renderer alone (with the bytes per frame as a counter),
// and Present with its write() into /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>

#include "tui/terminal/renderer.h"
#include "tui/terminal/terminal_backend.h"

namespace {

using tui::Frame;
using tui::terminal::ColourMode;
using tui::terminal::Redraw;
using tui::terminal::Renderer;

// A question screen's worth of text: rows of letters on a blue panel.
Frame Screen() {
    Frame frame;
    for (std::size_t i = 0; i < frame.cells.size(); ++i) {
        frame.cells[i].ch = static_cast<std::uint8_t>(0xA0 + i % 32);
        frame.cells[i].attr = 0x1F;
    }
    frame.pointerVisible = true;
    frame.pointerX = 40;
    frame.pointerY = 12;
    return frame;
}

Frame MovedRight(Frame frame) {
    ++frame.pointerX;
    return frame;
}

ColourMode ModeOf(const benchmark::State& state) { return static_cast<ColourMode>(state.range(0)); }

void BM_RenderPointerMove(benchmark::State& state) {
    const Frame a = Screen();
    const Frame b = MovedRight(a);
    Renderer renderer(ModeOf(state));
    std::string out;
    renderer.Render(a, a, Redraw::Full, out);
    std::size_t bytes = 0;
    bool toB = true;
    for (auto _ : state) {
        out.clear();
        renderer.Render(toB ? a : b, toB ? b : a, Redraw::Changes, out);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        toB = !toB;
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_PresentPointerMove(benchmark::State& state) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    int input[2];
    if (devNull < 0 || ::pipe(input) != 0) {
        state.SkipWithError("no /dev/null or pipe");
        return;
    }
    {
        const Frame a = Screen();
        const Frame b = MovedRight(a);
        tui::terminal::TerminalBackend backend({input[0], devNull, -1}, ModeOf(state), nullptr);
        backend.Present(a);
        bool toB = true;
        for (auto _ : state) {
            backend.Present(toB ? b : a);
            toB = !toB;
        }
    }
    for (const int fd : {devNull, input[0], input[1]}) ::close(fd);
}

void ColourModes(benchmark::internal::Benchmark* b) {
    b->ArgName("mode");  // 0 true colour, 1 256 colours, 2 16 colours
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16})
        b->Arg(static_cast<int>(mode));
}

BENCHMARK(BM_RenderPointerMove)->Apply(ColourModes);
BENCHMARK(BM_PresentPointerMove)->Apply(ColourModes);

}  // namespace
