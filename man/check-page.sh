#!/bin/sh
# Formats one manual page the way man does and fails on any warning groff
# gives (-ww: all of them), or when groff itself is missing.
#   man/check-page.sh PAGE
page=$1
warnings=$(groff -K utf8 -man -Tutf8 -ww -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  printf '%s: groff status %s\n%s\n' "$page" "$status" "$warnings" >&2
  exit 1
fi
