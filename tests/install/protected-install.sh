#!/usr/bin/env bash
# The install script of a build folder, run as `cmake --install` runs it: the
# ordinary install leaves exam 0755 root:root and the sample banks 0644; the
# protected one makes the missing group and installs exam 2755 root:<group>
# and the samples 0640 root:<group>, also over an earlier ordinary install. The group and the prefix are the test's own and go
# afterwards.
set -euo pipefail
build=$1
[ "$(id -u)" -eq 0 ] || { echo "protected-install: needs root, skipped"; exit 77; }
group="exinst$$"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"; groupdel "$group" 2>/dev/null || true' EXIT
fail() { echo "protected-install: $*" >&2; exit 1; }
install() { cmake -DCMAKE_INSTALL_PREFIX="$prefix" "$@" -P "$build/cmake_install.cmake" >/dev/null; }

getent group "$group" >/dev/null && fail "group $group exists already"
install -DEXAM_PROTECTED_INSTALL=OFF
[ "$(stat -c %a:%U:%G "$prefix/bin/exam")" = "755:root:root" ] || fail "ordinary install: $(stat -c %a:%U:%G "$prefix/bin/exam")"
getent group "$group" >/dev/null && fail "the ordinary install made a group"
samples() { stat -c %a:%U:%G "$prefix"/share/exam/vopros?.txt | sort -u | tr '\n' ' '; }
[ "$(samples)" = "644:root:root " ] || fail "ordinary install's samples: $(samples)"

install -DEXAM_PROTECTED_INSTALL=ON -DEXAM_GROUP="$group"
getent group "$group" >/dev/null || fail "no group $group after the protected install"
[ "$(stat -c %a:%U:%G "$prefix/bin/exam")" = "2755:root:$group" ] || fail "protected install: $(stat -c %a:%U:%G "$prefix/bin/exam")"
# The samples hold their answers: the group alone reads them, over the
# ordinary install's 0644 too; the folder and the empty journal stay open.
[ "$(samples)" = "640:root:$group " ] || fail "protected install's samples: $(samples)"
[ "$(stat -c %a "$prefix/share/exam")" = 755 ] || fail "the samples' folder is $(stat -c %a "$prefix/share/exam")"
[ "$(stat -c %a "$prefix/share/exam/ball.txt")" = 644 ] || fail "the empty journal is $(stat -c %a "$prefix/share/exam/ball.txt")"
for tool in exam-check exam-lesson exam-journal; do
  [ "$(stat -c %a:%U:%G "$prefix/bin/$tool")" = "755:root:root" ] || fail "$tool is not an ordinary program"
done
# Again, with the group there: nothing else changes.
install -DEXAM_PROTECTED_INSTALL=ON -DEXAM_GROUP="$group"
[ "$(stat -c %a:%U:%G "$prefix/bin/exam")" = "2755:root:$group" ] || fail "second protected install"
[ "$(samples)" = "640:root:$group " ] || fail "second protected install's samples: $(samples)"
# Into DESTDIR (a package being built) it refuses rather than make a group here.
if DESTDIR="$prefix/stage" cmake -DCMAKE_INSTALL_PREFIX=/usr -DEXAM_PROTECTED_INSTALL=ON -DEXAM_GROUP="$group" \
     -P "$build/cmake_install.cmake" >/dev/null 2>&1; then
  fail "a protected install into DESTDIR did not refuse"
fi
echo "protected-install: ordinary 755 root:root, protected 2755 root:$group, samples 640 root:$group"
