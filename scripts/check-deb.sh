#!/usr/bin/env bash
# Builds the Debian package and tries it on this machine: its file list, an
# install with dpkg -i, the installed programs, and a removal with dpkg -r
# that must leave no file or folder of the package behind. Needs root (or
# sudo) and a machine where exam is not installed yet: CI.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
fail() { echo "check-deb: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' exam 2>/dev/null | grep -q "ok installed"; then
  fail "exam is installed already; this check needs a machine without it"
fi

deb=$("$top/scripts/build-deb.sh" | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
case "$(basename "$deb")" in
  "exam_${version}_$(dpkg --print-architecture).deb") ;;
  *) fail "package file name $(basename "$deb") is not exam_<version>_<arch>.deb" ;;
esac
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends

# The file list: everything under /usr, and the files the package must hold.
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$')
echo "$listing" | grep -v -e '^/usr$' -e '^/usr/' && fail "files outside /usr"
expected=(/usr/bin/exam /usr/bin/exam-check /usr/bin/exam-lesson /usr/bin/exam-journal
          /usr/share/exam/ball.txt
          /usr/share/doc/exam/teacher-guide.md /usr/share/doc/exam/teacher-guide.html /usr/share/doc/exam/README.md
          /usr/share/doc/exam/changelog.gz /usr/share/doc/exam/copyright)
for n in 1 2 3 4 5 6 7; do expected+=("/usr/share/exam/vopros$n.txt"); done
# Every program has its manual page in English and in Russian, and every page
# of man/ is in the package.
for program in $(echo "$listing" | sed -n 's|^/usr/bin/||p'); do
  expected+=("/usr/share/man/man1/$program.1.gz" "/usr/share/man/ru/man1/$program.1.gz")
done
while IFS= read -r page; do
  expected+=("/usr/share/man/${page#"$top"/man/}.gz")
done < <(find "$top/man" -name '*.[1-9]')
for path in "${expected[@]}"; do
  echo "$listing" | grep -qxF "$path" || fail "$path is not in the package"
done

# What of the package's paths is on the machine before it is installed.
before=$(for path in $listing; do [ -e "$path" ] && echo "$path"; done || true)

echo "== dpkg -i"
$sudo dpkg -i "$deb"
[ "$(exam --version)" = "exam $version" ] || fail "exam --version says '$(exam --version)', the package is $version"
[ "$(exam-check --version)" = "exam-check $version" ] || fail "exam-check --version"
exam --help </dev/null | grep -q "vopros1.txt" || fail "exam --help"
exam --help | grep -qF "/usr/share/doc/exam/teacher-guide.md" || fail "exam --help does not name the installed guide"
exam --help | grep -qF "/usr/share/doc/exam/teacher-guide.html" || fail "exam --help does not name the guide's page"
grep -q '<h2 id="защищённая-установка">' /usr/share/doc/exam/teacher-guide.html || fail "the guide's page has no section on the protected install"
exam-check --help >/dev/null || fail "exam-check --help"
# A protected lab install: the group, and exam setgid to it through dpkg-statoverride.
getent group exam >/dev/null || fail "postinst made no group exam"
[ "$(stat -c %a:%U:%G /usr/bin/exam)" = "2755:root:exam" ] || fail "/usr/bin/exam is $(stat -c %a:%U:%G /usr/bin/exam), not 2755:root:exam"
dpkg-statoverride --list /usr/bin/exam >/dev/null || fail "no statoverride for /usr/bin/exam"
[ "$(exam-lesson --version)" = "exam-lesson $version" ] || fail "exam-lesson --version"
[ "$(exam-journal --version)" = "exam-journal $version" ] || fail "exam-journal --version"
exam-journal /usr/share/exam/ball.txt >/dev/null || fail "exam-journal does not read the empty journal"
exam-check /usr/share/exam/vopros?.txt || fail "the sample question files do not pass exam-check"
# The samples hold their answers: only the group reads them, the folder stays
# listable. A student (a user outside the group) cannot read one; a teacher
# in the group makes a lesson of them as the guide's first lesson does.
for n in 1 2 3 4 5 6 7; do
  sample=/usr/share/exam/vopros$n.txt
  [ "$(stat -c %a:%U:%G "$sample")" = "640:root:exam" ] || fail "$sample is $(stat -c %a:%U:%G "$sample"), not 640:root:exam"
  dpkg-statoverride --list "$sample" >/dev/null || fail "no statoverride for $sample"
done
[ "$(stat -c %a /usr/share/exam)" = 755 ] || fail "/usr/share/exam is $(stat -c %a /usr/share/exam), not 755"
student="exstud$$"
teacher="exteach$$"
$sudo useradd -M -d /nonexistent -s /bin/sh "$student"
$sudo useradd -m -s /bin/sh -G exam "$teacher"
trap '$sudo userdel -r "$teacher" 2>/dev/null || true; $sudo userdel "$student" 2>/dev/null || true' EXIT
$sudo runuser -u "$student" -- ls /usr/share/exam >/dev/null || fail "a student cannot list /usr/share/exam"
if $sudo runuser -u "$student" -- cat /usr/share/exam/vopros3.txt >/dev/null 2>&1; then
  fail "a student reads /usr/share/exam/vopros3.txt"
fi
home=$(getent passwd "$teacher" | cut -d: -f6)
$sudo chmod 711 "$home"
$sudo runuser -u "$teacher" -- sh -c 'cd && exam-lesson --samples /usr/share/exam urok && exam-check urok' >/dev/null ||
  fail "a teacher in the group exam cannot make a lesson of the samples"
man -w exam >/dev/null || fail "man does not find exam(1)"

echo "== dpkg -r"
$sudo dpkg -r exam
dpkg-query -W -f='${Status}\n' exam 2>/dev/null | grep -q "ok installed" && fail "exam is still installed"
left=""
for path in $listing; do
  if [ -e "$path" ] && ! echo "$before" | grep -qxF "$path"; then left+=" $path"; fi
done
[ -z "$left" ] || fail "left behind after dpkg -r:$left"
overrides=$(dpkg-statoverride --list | awk '{print $4}' | grep -xF -f <(echo "$listing") || true)
[ -z "$overrides" ] || fail "statoverrides left behind: $overrides"
echo "check-deb: $(basename "$deb") installs, works and is removed cleanly"
