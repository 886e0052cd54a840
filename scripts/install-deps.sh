#!/usr/bin/env bash
# Installs the Debian packages that building and testing exam need, those
# that are missing only. Runs apt-get through sudo when not root.
set -euo pipefail

packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev tmux)
# The manual page test (groff), the Debian package (dpkg-shlibdeps) and its check (man).
packages+=(groff-base dpkg-dev man-db)
# The teacher's guide as an HTML page, made at build time (docs/guide-page.py).
packages+=(python3-markdown)
# The protected install: the package's group (adduser), the tests' temporary
# group and users (passwd) and the student's runs (setpriv, runuser: util-linux).
packages+=(adduser passwd util-linux)
# The journal's tests: an append-only journal (chattr: e2fsprogs; mkfs.ext4,
# for a file system on a loop device where the test's own keeps no attributes,
# is e2fsprogs too), its CSV read back with Python's csv module (python3).
packages+=(e2fsprogs python3)
# The root tests' lesson disk: that ext4 file system mounted from a loop
# device (mount -o loop: mount).
packages+=(mount)
# A share that stops answering, for the status file's end-to-end test: a FUSE
# file system of the tests' own (libfuse3-dev, found through pkg-config; fuse3).
packages+=(libfuse3-dev fuse3 pkg-config)
# The benchmark that compares the bytes sent with ncurses' (bench/; the
# program itself never links ncurses).
packages+=(libncurses-dev)
# --with-fuzzers: clang for the fuzzers; --with-browser: Chromium, which opens
# exam-journal's web page in its test (skipped without it).
for option in "$@"; do
  case "$option" in
    --with-fuzzers) packages+=(clang libclang-rt-dev) ;;
    --with-browser) packages+=(chromium) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
