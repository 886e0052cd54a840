#!/bin/sh
# The real programs answer --help and --version on standard output with
# status 0, also with no terminal to open: run in a session of their own,
# without a controlling terminal, exam would end with 1 if it went near one.
#   options_test.sh EXAM EXAM_CHECK VERSION
exam=$1 check=$2 version=$3
fail() { echo "options_test: $*" >&2; exit 1; }

out=$(setsid -w "$exam" --version </dev/null 2>&1) || fail "exam --version: status $?"
[ "$out" = "exam $version" ] || fail "exam --version printed: $out"
out=$(setsid -w "$exam" lesson --help </dev/null 2>/dev/null) || fail "exam --help: status $?"
echo "$out" | grep -q "vopros1.txt" || fail "exam --help printed: $out"
err=$(setsid -w "$exam" --help 2>&1 >/dev/null </dev/null)
[ -z "$err" ] || fail "exam --help wrote on standard error: $err"
# Without those options the program looks for its terminal as always.
setsid -w "$exam" lesson </dev/null >/dev/null 2>&1
status=$?
[ $status -eq 1 ] || fail "exam without a terminal ended with $status, not 1"

out=$("$check" --version </dev/null) || fail "exam-check --version: status $?"
[ "$out" = "exam-check $version" ] || fail "exam-check --version printed: $out"
"$check" --help </dev/null | grep -q "\-\-version" || fail "exam-check --help does not list --version"
exit 0
