// Presenting frames: a change of every cell, a change of one cell, and a
// pointer moved by one cell (the cell it leaves gets its own colours back, the
// one it enters is drawn swapped), in each colour mode. The renderer alone shows the cost of building a frame's
// bytes (with the bytes per frame as a counter); Present adds the write(),
// here into /dev/null.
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

// Two frames that differ in every cell, glyph and colours.
Frame Pattern(int shift) {
    Frame frame;
    for (std::size_t i = 0; i < frame.cells.size(); ++i) {
        frame.cells[i].ch = static_cast<std::uint8_t>(0x80 + (i + static_cast<std::size_t>(shift)) % 0x70);
        frame.cells[i].attr = static_cast<std::uint8_t>(((i / 7 + static_cast<std::size_t>(shift)) % 16) |
                                                        (((i / 13 + static_cast<std::size_t>(shift)) % 8) << 4));
    }
    return frame;
}

ColourMode ModeOf(const benchmark::State& state) { return static_cast<ColourMode>(state.range(0)); }

void RenderAlternating(benchmark::State& state, const Frame& a, const Frame& b) {
    Renderer renderer(ModeOf(state));
    std::string out;
    out.reserve(64 * 1024);
    renderer.Render(a, Redraw::Full, out);
    std::size_t bytes = 0;
    bool toB = true;
    for (auto _ : state) {
        out.clear();
        renderer.Render(toB ? b : a, Redraw::Changes, out);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        toB = !toB;
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_RenderFullScreenChange(benchmark::State& state) { RenderAlternating(state, Pattern(0), Pattern(1)); }

// The frame with one cell in the middle changed.
Frame WithOneCellChanged(Frame frame) {
    frame.cells[tui::CellIndex(40, 12)] = {'X', 0x4E};
    return frame;
}

void BM_RenderOneCellChange(benchmark::State& state) { RenderAlternating(state, Pattern(0), WithOneCellChanged(Pattern(0))); }

void PresentAlternating(benchmark::State& state, const Frame& a, const Frame& b) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    int input[2];
    if (devNull < 0 || ::pipe(input) != 0) {
        state.SkipWithError("no /dev/null or pipe");
        return;
    }
    {
        tui::terminal::TerminalBackend backend({input[0], devNull, -1}, ModeOf(state));
        backend.Present(a);
        bool toB = true;
        for (auto _ : state) {
            backend.Present(toB ? b : a);
            toB = !toB;
        }
    }
    for (const int fd : {devNull, input[0], input[1]}) ::close(fd);
}

void BM_PresentFullScreenChange(benchmark::State& state) { PresentAlternating(state, Pattern(0), Pattern(1)); }

void BM_PresentOneCellChange(benchmark::State& state) { PresentAlternating(state, Pattern(0), WithOneCellChanged(Pattern(0))); }

// A question screen's worth of text on a blue panel, the pointer on it.
Frame WithPointerAt(int column) {
    Frame frame;
    for (std::size_t i = 0; i < frame.cells.size(); ++i) frame.cells[i] = {static_cast<std::uint8_t>(0xA0 + i % 32), 0x1F};
    frame.pointerVisible = true;
    frame.pointerX = column;
    frame.pointerY = 12;
    return frame;
}

void BM_RenderPointerMove(benchmark::State& state) { RenderAlternating(state, WithPointerAt(40), WithPointerAt(41)); }

void BM_PresentPointerMove(benchmark::State& state) { PresentAlternating(state, WithPointerAt(40), WithPointerAt(41)); }

void ColourModes(benchmark::internal::Benchmark* b) {
    b->ArgName("mode");  // 0 true colour, 1 256 colours, 2 16 colours
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16})
        b->Arg(static_cast<int>(mode));
}

BENCHMARK(BM_RenderFullScreenChange)->Apply(ColourModes);
BENCHMARK(BM_RenderOneCellChange)->Apply(ColourModes);
BENCHMARK(BM_PresentFullScreenChange)->Apply(ColourModes);
BENCHMARK(BM_PresentOneCellChange)->Apply(ColourModes);
BENCHMARK(BM_RenderPointerMove)->Apply(ColourModes);
BENCHMARK(BM_PresentPointerMove)->Apply(ColourModes);

}  // namespace
