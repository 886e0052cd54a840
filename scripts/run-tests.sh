#!/usr/bin/env bash
# Builds exam with its tests and runs every one of them (unit tests on the
# virtual screen and end-to-end runs of the real program in tmux).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
cd "$top"
ctest --preset default
