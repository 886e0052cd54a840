#!/usr/bin/env bash
# Builds the fuzz targets (clang, in build-fuzz/) if needed and runs each of
# them for SECONDS seconds (default 60), all at once, each with its corpus in
# build-fuzz/corpus/<target>/ kept from run to run. The loader's and the
# checker's corpora are seeded with the sample question banks.
#
#   fuzz/run.sh [SECONDS]
#
# Exits non-zero when a target found anything; the input that did it is in
# build-fuzz/findings/, the target's output in build-fuzz/logs/.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$top/build-fuzz
targets=(fuzz_question_bank fuzz_input_decoder fuzz_console_present fuzz_journal_lines fuzz_answers_lines fuzz_bank_check)

command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is needed" >&2; exit 2; }
if [ ! -f "$build/CMakeCache.txt" ]; then
    CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DEXAM_BUILD_FUZZERS=ON \
        -DEXAM_BUILD_TESTS=OFF -DEXAM_BUILD_BENCHMARKS=OFF >/dev/null
fi
# Only the fuzz targets and what they link: the rest of the program is not needed.
cmake --build "$build" --target "${targets[@]}"

mkdir -p "$build/logs" "$build/findings"
for target in "${targets[@]}"; do mkdir -p "$build/corpus/$target"; done
cp "$top"/samples/vopros*.txt "$build/corpus/fuzz_question_bank/"
cp "$top"/samples/vopros*.txt "$build/corpus/fuzz_bank_check/"

declare -A job
for target in "${targets[@]}"; do
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
             -artifact_prefix="$build/findings/$target-")
    dictionary=$top/fuzz/${target#fuzz_}.dict
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")
    "$build/fuzz/$target" "${options[@]}" "$build/corpus/$target" >"$build/logs/$target.log" 2>&1 &
    job[$target]=$!
done

status=0
for target in "${targets[@]}"; do
    if wait "${job[$target]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log")
        echo "$target: no finding in $seconds s (${runs:-?} runs)"
    else
        echo "$target: FINDING, see $build/logs/$target.log" >&2
        grep -E 'property broken|ERROR:|SUMMARY:|Test unit written' "$build/logs/$target.log" >&2 || true
        status=1
    fi
done
exit "$status"
