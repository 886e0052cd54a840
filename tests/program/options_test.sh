#!/bin/sh
# exam answers --help and --version on standard output with status 0, also
# with no terminal to open: run in a session of its own, without a
# controlling terminal, it would end with 1 if it went near one.
#   options_test.sh EXAM VERSION
exam=$1 version=$2
fail() { echo "options_test: $*" >&2; exit 1; }

out=$(setsid -w "$exam" --version </dev/null 2>&1) || fail "exam --version: status $?"
[ "$out" = "exam $version" ] || fail "exam --version printed: $out"
out=$(setsid -w "$exam" lesson --help </dev/null 2>/dev/null) || fail "exam --help: status $?"
echo "$out" | grep -q "vopros1.txt" || fail "exam --help printed: $out"
err=$(setsid -w "$exam" --help 2>&1 >/dev/null </dev/null)
[ -z "$err" ] || fail "exam --help wrote on standard error: $err"
# Without those options the program looks for its terminal as always, and
# ends with 1 where there is none: NoTerminal.SaysSoAndEndsWithStatusOne.
# The other programs' --help and --version: EveryProgram in
# help_of_every_program_test.cpp.
exit 0
