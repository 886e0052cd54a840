#!/usr/bin/env bash
# Prints the program's performance figures, measured on this machine:
#  1. CPU use of one program waiting at its start screen, over 10 s;
#  2. bytes and time to present a change of every cell, of one cell, and a
#     pointer move of one cell (Google Benchmark, each colour mode);
#  3. start-up time to the first frame, time from a key to its echo frame,
#     and peak memory of a run to "Выход" (the program on a pseudo-terminal);
#  4. the timer ticks delivered by the back end's waits against those due by
#     the monotonic clock, over 60 s;
#  5. wake-ups a second at each screen where a student waits, and the CPU of
#     thirty programs waiting at a question together (bench/wakeups.sh);
#  6. bytes sent for the start screen, a pointer move and a whole test, the
#     program against the same program drawn by ncurses (when ncursesw is
#     installed), in 256, 16 and 24-bit colours;
#  7. time and peak memory of exam-journal's report forms and archive over
#     journals of 1, 16 and 64 MiB;
#  8. the same for its item analysis of an answers record of 100,000 lines.
#
#   bench/figures.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/ (configured and built here if needed, in
# release mode with debug information as by the default preset).
# IDLE_SECONDS and DRIFT_SECONDS shorten or lengthen the two long waits.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
idle_seconds=${IDLE_SECONDS:-10}
drift_seconds=${DRIFT_SECONDS:-60}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target exam exam-journal exam_bench_present exam_tick_drift exam_pty_figures exam_journal_memory exam_answers_memory exam_pending_figures >/dev/null
ncurses=false
if cmake --build "$build" --target exam_ncurses_peer exam_bytes_vs_ncurses >/dev/null 2>&1; then ncurses=true; fi

heading() { printf '\n== %s\n' "$1"; }

heading "idle CPU of one program waiting at its start screen ($idle_seconds s)"
"$top/bench/idle_cpu.sh" "$build/exam" "$idle_seconds"

heading "presenting a frame: full-screen change, one-cell change, pointer move (mode 0 true colour, 1 256 colours, 2 16 colours)"
"$build/bench/exam_bench_present" --benchmark_min_time=0.2 2>/dev/null

heading "the program on a pseudo-terminal: start-up, key to frame, peak memory"
"$build/bench/exam_pty_figures" "$build/exam" "$top/samples" 200

heading "timer tick against the monotonic clock ($drift_seconds s)"
"$build/bench/exam_tick_drift" "$drift_seconds"

if $ncurses; then
    heading "bytes sent, the program against ncurses drawing the same frames (a pty of 80x25)"
    "$build/bench/exam_bytes_vs_ncurses" "$build/exam" "$build/bench/exam_ncurses_peer" "$top/samples"
else
    heading "bytes against ncurses: not built (no ncursesw; scripts/install-deps.sh installs libncurses-dev)"
fi

heading "wake-ups while waiting, and thirty programs at a question ($idle_seconds s each)"
"$top/bench/wakeups.sh" "$build/exam" "$top/samples" "$idle_seconds"

heading "exam-journal over journals of 1, 16 and 64 MiB: time and peak memory"
"$build/bench/exam_journal_memory" "$build/exam-journal" 1 16 64

heading "exam-journal --questions over an answers record of 100,000 lines: time and peak memory"
"$build/bench/exam_answers_memory" "$build/exam-journal" 100000

heading "pending results: the merge of 40, exam-journal over 10,000 (merged first, or read as the view): time and peak memory"
"$build/bench/exam_pending_figures" "$build/exam-journal" 10000
