#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server of its own: Xvfb picks a free display and says which
# (-displayfd), so that any number of runs at once never take the same one, which
# xvfb-run -a cannot promise (it picks a number, then starts the server). -noreset: a
# server that resets when its last client leaves refuses the next one for a moment,
# which a test that starts one short program after another runs into.
# Usage: with_xvfb.sh COMMAND...
set -euo pipefail
work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if ! read -r -t 30 number < "$work/display"; then
  echo "with_xvfb.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
"$@"
