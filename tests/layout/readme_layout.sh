#!/bin/sh
# The README's section "How the code is laid out" names every folder of the
# teacher's tools: a new tool, or a folder the tools share, is described there
# as soon as it exists. Prints each folder missing and fails if there is one.
#
#   readme_layout.sh SOURCE_DIR
set -u
top=${1:?usage: readme_layout.sh SOURCE_DIR}
cd "$top" || exit 2

layout=$(sed -n '/^## How the code is laid out/,/^## /p' README.md)
[ -n "$layout" ] || { echo "README.md: no section \"How the code is laid out\""; exit 1; }

missing=0
for folder in tools/*/; do
    folder=${folder%/}
    if ! printf '%s\n' "$layout" | grep -q "\`$folder/\`"; then
        echo "README.md: the layout does not describe $folder/"
        missing=$((missing + 1))
    fi
done
[ "$missing" -eq 0 ] && echo "README layout: every folder under tools/ is described"
exit "$missing"
