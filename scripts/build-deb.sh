#!/usr/bin/env bash
# Builds the Debian package exam_<version>_<arch>.deb in build-deb/, a build
# folder of its own (Release, prefix /usr, no tests, the sample banks 0640 for
# the group the maintainer scripts give them), and prints its path.
# Needs dpkg-dev (dpkg-shlibdeps computes the package's dependencies).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-deb"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DEXAM_BUILD_TESTS=OFF -DEXAM_BUILD_BENCHMARKS=OFF -DEXAM_BUILD_FUZZERS=OFF -DEXAM_PACKAGE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/exam_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/exam_*.deb
