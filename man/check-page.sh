#!/bin/sh
# Formats one manual page the way man does and fails on any warning groff
# gives (-ww: all of them), or when groff itself is missing; the title line
# must name the version VERSION.
#   man/check-page.sh PAGE VERSION
page=$1 version=$2
if ! grep -q "^\.TH .*\"exam $version\"" "$page"; then
  echo "$page: the .TH line does not say \"exam $version\"" >&2
  exit 1
fi
warnings=$(groff -K utf8 -man -Tutf8 -ww -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  printf '%s: groff status %s\n%s\n' "$page" "$status" "$warnings" >&2
  exit 1
fi
