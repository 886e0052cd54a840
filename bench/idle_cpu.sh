#!/bin/sh
# Measures the CPU time a program uses while it waits at a key: it runs in a
# private tmux session, and its user and system time are read from
# /proc/<pid>/stat before and after a rest of SECONDS seconds.
#
#   bench/idle_cpu.sh [PROGRAM [SECONDS]]
#
# PROGRAM defaults to the terminal probe of the default build; build/exam
# works as well (it waits on its start screen).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/tests/tui/terminal/terminal_probe}
seconds=${2:-10}
socket="exam-idle-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

command -v tmux >/dev/null || { echo "idle_cpu.sh: tmux is needed" >&2; exit 2; }
[ -x "$program" ] || { echo "idle_cpu.sh: no program at $program (build it first)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

trap 'tmux_ kill-server 2>/dev/null || true' EXIT
# The program is the pane's own process, run in the directory it lives in
# (build/exam looks for its files there).
tmux_ new-session -d -x 80 -y 25 -c "$(dirname "$program")" "$program"
pid=$(tmux_ display -p '#{pane_pid}')
sleep 1  # let it start and draw its first screen

# Fields 14 and 15 of /proc/<pid>/stat (after the name in parentheses,
# which may hold spaces) are user and system time in clock ticks.
cpu_ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }

# The clock ticks are coarse (10 ms); the scheduler's run time of every
# thread, in nanoseconds, gives the finer figure where the kernel keeps it.
run_ns() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'; }

[ -r "/proc/$pid/stat" ] || { echo "idle_cpu.sh: the program ended at once" >&2; exit 1; }
before=$(cpu_ticks)
before_ns=$(run_ns)
sleep "$seconds"
[ -r "/proc/$pid/stat" ] || { echo "idle_cpu.sh: the program ended while idle" >&2; exit 1; }
after=$(cpu_ticks)
after_ns=$(run_ns)
hz=$(getconf CLK_TCK)

awk -v d="$((after - before))" -v hz="$hz" -v s="$seconds" -v p="$program" 'BEGIN {
    printf "%s: %.3f s of CPU in %d s idle (%.2f%% of one core)\n", p, d / hz, s, 100 * d / hz / s
}'
if [ "$after_ns" -gt 0 ]; then
    awk -v d="$((after_ns - before_ns))" -v s="$seconds" 'BEGIN {
        printf "scheduler run time of all threads: %.2f ms (%.3f%% of one core)\n", d / 1e6, 100 * d / 1e9 / s
    }'
fi
