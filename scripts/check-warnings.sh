#!/usr/bin/env bash
# Builds everything in Release with g++ and with clang++, each in a folder of
# its own, and fails on any compiler warning: optimised builds warn where the
# everyday RelWithDebInfo build does not.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for compiler in g++ clang++; do
  build="$top/build-release-$compiler"
  echo "== Release build with $compiler, warnings are errors"
  CXX=$compiler cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror >/dev/null
  cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { grep -E -A8 'warning:|error:' "$build/build.log" | head -60; status=1; }
done
exit $status
