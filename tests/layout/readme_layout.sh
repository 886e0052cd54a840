#!/bin/sh
# The README's section "How the code is laid out" names every folder of the
# tree, and every folder directly under tui/, tools/ and tests/: a new tool,
# a folder the tools share or a new kind of test is described there as soon
# as it exists. A folder counts as named when it stands in backquotes, with
# or without its last '/'. Prints each folder missing and fails if there is
# one.
#
#   readme_layout.sh SOURCE_DIR
set -u
top=${1:?usage: readme_layout.sh SOURCE_DIR}
cd "$top" || exit 2

layout=$(sed -n '/^## How the code is laid out/,/^## /p' README.md)
[ -n "$layout" ] || { echo "README.md: no section \"How the code is laid out\""; exit 1; }

# The folders of the sources: what git tracks, or without git every folder
# but the build folders and caches it ignores.
folders() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files | awk -F/ '
            NF > 1 { print $1 }
            NF > 2 && ($1 == "tui" || $1 == "tools" || $1 == "tests") { print $1 "/" $2 }' | sort -u
    else
        for folder in */ .ci/ tui/*/ tools/*/ tests/*/; do
            [ -d "$folder" ] || continue
            case $folder in build*) continue ;; esac
            printf '%s\n' "${folder%/}"
        done
    fi
}

missing=0
for folder in $(folders); do
    if ! printf '%s\n' "$layout" | grep -q -e "\`$folder/\`" -e "\`$folder\`"; then
        echo "README.md: the layout does not describe $folder/"
        missing=$((missing + 1))
    fi
done
[ "$missing" -eq 0 ] && echo "README layout: every folder of the tree is described"
exit "$missing"
