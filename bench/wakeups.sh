#!/bin/sh
# How often the program wakes while a student looks at a screen, and what
# thirty waiting programs cost together.
#
#  1. One program in a private tmux session, brought to each screen where a
#     student sits: the surname field, the section buttons before a test, a
#     question and the confirmation while the exam clock runs. At each, once
#     its drawing is over, the context switches of all its threads
#     (voluntary and involuntary, from /proc/PID/task/*/status) are counted
#     over SECONDS seconds: each wake-up of a thread is one switch. The
#     timer ticks due while the program waits are delivered as the wait
#     ends, also with the exam clock running, and its only other thread,
#     the writer of the test's status file (ball.d/<id>.now), sleeps until
#     a question is shown, so a waiting program should count none.
#  2. SEATS programs (default 30) brought to a question together: their user
#     and system time and the scheduler's run time over SECONDS seconds, as a
#     share of one core.
#
#   bench/wakeups.sh [PROGRAM [BANKS_FOLDER [SECONDS [SEATS]]]]
#
# PROGRAM defaults to build/exam, BANKS_FOLDER to samples/. The programs run in
# a fresh temporary folder with the question files and an empty journal.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/exam}
banks=${2:-$here/samples}
seconds=${3:-10}
seats=${4:-30}
socket="exam-wakeups-$$"
tmux_() { tmux -u -f /dev/null -L "$socket" "$@"; }

command -v tmux >/dev/null || { echo "wakeups.sh: tmux is needed" >&2; exit 2; }
[ -x "$program" ] || { echo "wakeups.sh: no program at $program (build it first)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
folder=$(mktemp -d "${TMPDIR:-/tmp}/exam-wakeups-XXXXXX")
cp "$banks"/vopros?.txt "$folder"/
: >"$folder/ball.txt"
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT

# Waits until session $1 shows text $2.
wait_for() {
    tries=0
    until tmux_ capture-pane -p -t "$1" | grep -q -- "$2"; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || { echo "wakeups.sh: $1 never showed \"$2\"" >&2; exit 1; }
        sleep 0.05
    done
}

# A left press and release on cell ($2, $3) of session $1, as SGR mouse reports.
click() { tmux_ send-keys -t "$1" -l -- "$(printf '\033[<0;%s;%sM\033[<0;%s;%sm' "$2" "$3" "$2" "$3")"; }

start_seat() {
    tmux_ new-session -d -s "$1" -x 80 -y 25 -c "$folder" "$program"
    wait_for "$1" "Фамилия:"
}

to_sections() {
    tmux_ send-keys -t "$1" -l -- "Иванов"
    tmux_ send-keys -t "$1" Enter
    wait_for "$1" "Класс:"
    tmux_ send-keys -t "$1" -l -- "9А"
    tmux_ send-keys -t "$1" Enter
    wait_for "$1" "Раздел 7"
}

to_question() {
    click "$1" 70 10  # section 2, ten questions
    wait_for "$1" "Вопрос N1"
}

pid_of() { tmux_ display -p -t "$1" '#{pane_pid}'; }

switches() { cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }

# Counts the wake-ups of session $1 once its screen has settled; prints them
# as a rate under the name $2.
count() {
    sleep 1.5  # the pick loop's press and pause are over
    pid=$(pid_of "$1")
    before=$(switches "$pid")
    sleep "$seconds"
    after=$(switches "$pid")
    awk -v d="$((after - before))" -v s="$seconds" -v what="$2" 'BEGIN {
        printf "%-44s %6d wake-ups in %d s: %.1f a second\n", what ":", d, s, d / s
    }'
}

start_seat one
count one "the surname field"
to_sections one
count one "the section buttons before a test"
to_question one
count one "a question, the exam clock running"
click one 10 23  # answer 1
wait_for one "верно?"
count one "the confirmation, the exam clock running"
tmux_ kill-session -t one

# Thirty seats at a question.
n=1
while [ "$n" -le "$seats" ]; do
    start_seat "seat$n"
    to_sections "seat$n"
    to_question "seat$n"
    n=$((n + 1))
done
sleep 1.5
pids=""
n=1
while [ "$n" -le "$seats" ]; do
    pids="$pids $(pid_of "seat$n")"
    n=$((n + 1))
done
cpu_ticks() { for p in $pids; do sed 's/.*) //' "/proc/$p/stat"; done | awk '{ n += $12 + $13 } END { print n + 0 }'; }
run_ns() { for p in $pids; do cat /proc/"$p"/task/*/schedstat; done 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'; }
all_switches() { for p in $pids; do switches "$p"; done | awk '{ n += $1 } END { print n + 0 }'; }
before=$(cpu_ticks)
before_ns=$(run_ns)
before_switches=$(all_switches)
sleep "$seconds"
after=$(cpu_ticks)
after_ns=$(run_ns)
after_switches=$(all_switches)
awk -v d="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v n="$seats" -v ns="$((after_ns - before_ns))" \
    -v w="$((after_switches - before_switches))" 'BEGIN {
    printf "%d programs at a question, %d s: %.2f s of CPU (%.2f%% of one core); scheduler run time %.1f ms (%.3f%% of one core); %.1f wake-ups a second each\n",
        n, s, d / hz, 100 * d / hz / s, ns / 1e6, 100 * ns / 1e9 / s, w / s / n
}'
