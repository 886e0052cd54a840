#!/usr/bin/env bash
# Builds exam with its tests and runs every one of them (unit tests on the
# virtual screen and end-to-end runs of the real program in tmux).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"
# Tests on, whatever an earlier configure of build/ chose; no tests found is a failure.
cmake --preset default -S "$top" -DEXAM_BUILD_TESTS=ON >/dev/null
cmake --build "$top/build" -j"$(nproc)"
cd "$top"
ctest --preset default --no-tests=error
