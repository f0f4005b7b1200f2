#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program started where there is no display: one line on standard error that says why
# and how to set it, exit status 1, and no crash.
# Usage: no_display.sh TREMLET
set -u
tremlet=$1
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for display in unset :4093; do
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tremlet" 2> "$work/err"
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=$display "$tremlet" 2> "$work/err"
  fi
  status=$?
  lines=$(wc -l < "$work/err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q '^tremlet: .*set DISPLAY' "$work/err"; then
    echo "FAIL with DISPLAY $display: status $status, $lines lines:"
    cat "$work/err"
    failed=1
  else
    echo "ok with DISPLAY $display: $(cat "$work/err")"
  fi
done
exit "$failed"
