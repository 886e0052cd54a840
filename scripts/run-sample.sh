#!/usr/bin/env bash
# Builds exam and starts one test on the bundled sample question banks, in a
# scratch folder of its own, so the checkout is never written to.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build" --target exam exam-journal -j"$(nproc)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/exam-sample.XXXXXX")
cp "$top"/samples/vopros?.txt "$top"/samples/ball.txt "$scratch"/
status=0
(cd "$scratch" && "$top/build/exam") || status=$?

echo "exam ended with status $status; its folder was $scratch"
if [ -s "$scratch/ball.txt" ]; then
  echo "Journal (ball.txt), as exam-journal shows it:"
  "$top/build/exam-journal" "$scratch" || true
fi
exit "$status"
