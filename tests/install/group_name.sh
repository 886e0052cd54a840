#!/bin/sh
# The lab group's name has one home, CMake's EXAM_GROUP: a build configured
# with another name carries it into the programs' generated header, the
# package's postinst and the helps of exam and exam-lesson, and no "exam"
# group is left in any of them.
# Usage: group_name.sh SOURCE_DIR
set -eu
source_dir=$1
group=lab$$
build=$(mktemp -d "${TMPDIR:-/tmp}/exam-group-name-XXXXXX")
trap 'rm -rf "$build"' EXIT
fail() { echo "group_name.sh: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$build" -DEXAM_GROUP="$group" \
    -DEXAM_BUILD_TESTS=OFF -DEXAM_BUILD_BENCHMARKS=OFF >/dev/null

header=$build/generated/core/version.h
postinst=$build/packaging/postinst
grep -qx "inline constexpr std::string_view LabGroupName = \"$group\";" "$header" ||
    fail "the generated header does not name the group $group"
[ -x "$postinst" ] || fail "postinst is not made, or not executable"
grep -q "getent group $group " "$postinst" || fail "postinst does not look for the group $group"
grep -q "addgroup --system $group\$" "$postinst" || fail "postinst does not make the group $group"
grep -q "add root $group 2755 /usr/bin/exam" "$postinst" || fail "postinst does not give exam to the group $group"
if grep -q "@" "$postinst"; then fail "postinst keeps a mark CMake did not fill in"; fi
if grep -Eq "(group|system|root) exam\b" "$postinst"; then fail "postinst still names the group exam"; fi

cmake --build "$build" -j4 --target exam exam-lesson >/dev/null
for program in exam exam-lesson; do
    help=$("$build/$program" --help) || fail "$program --help fails"
    printf '%s\n' "$help" | grep -Eq "(группа|группе|группу) $group\b" || fail "$program --help does not name the group $group"
    if printf '%s\n' "$help" | grep -Eq "(группа|группе|группу|не) exam\b"; then fail "$program --help still names the group exam"; fi
done
echo "EXAM_GROUP=$group reaches the generated header, postinst and the helps"
