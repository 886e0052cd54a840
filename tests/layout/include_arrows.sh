#!/bin/sh
# The include arrows of the program's own code run one way:
#   base  <-  tui  <-  core  <-  screens  <-  program,   and tools use core,
# tui and base. base/ holds the pieces below everything (texts, the code
# page, system calls done whole); core/pending* (the library the tools link
# too) uses no console.
# The terminal back end (tui/terminal/) is known to nothing above the console
# services but program/main.cpp, which plugs it in. Prints every include
# that points the wrong way and fails if there is one.
#
#   include_arrows.sh SOURCE_DIR
set -u
top=${1:?usage: include_arrows.sh SOURCE_DIR}
cd "$top" || exit 2

# folder: the folders its files may include from
allowed() {
    case $1 in
        base) echo "base" ;;
        tui) echo "tui base" ;;
        core) echo "core tui base" ;;
        screens) echo "screens core tui base" ;;
        program) echo "program screens core tui base" ;;
        tools) echo "tools core tui base" ;;
    esac
}

faults=0
for folder in base tui core screens program tools; do
    for file in $(find "$folder" -name '*.h' -o -name '*.cpp' -o -name '*.h.in' | sort); do
        grep -n '^#include "' "$file" | while IFS= read -r line; do
            target=${line#*#include \"}
            target=${target%%\"*}
            case $target in */*) ;; *) continue ;; esac
            top_folder=${target%%/*}
            ok=no
            for from in $(allowed "$folder"); do
                [ "$top_folder" = "$from" ] && ok=yes
            done
            # The pending results' library is linked by the tools as well:
            # it takes texts and whole system calls from base/, nothing of tui.
            case $file in
                core/pending*)
                    case $target in tui/*) ok=no ;; esac ;;
            esac
            # Only the terminal back end itself and main.cpp name its headers.
            case $target in
                tui/terminal/*)
                    case $file in tui/terminal/* | program/main.cpp) ;; *) ok=no ;; esac ;;
            esac
            if [ "$ok" = no ]; then
                echo "$file:${line%%:*}: includes $target against the layering"
                echo x
            fi
        done
    done
done | { count=0; while IFS= read -r out; do
           if [ "$out" = x ]; then count=$((count + 1)); else echo "$out"; fi
       done; [ "$count" -eq 0 ] && echo "include arrows: all one way"; exit "$count"; }
