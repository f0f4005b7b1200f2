#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages with apt-get: tremlet-loop alone first, which must bring no
# toolkit with it; then tremlet. Drives the installed /usr/bin/tremlet end to end, removes
# the packages and checks that nothing they owned is left behind.
#
# Usage (as root, under an X server): check_package.sh TREMLET.deb TREMLET-LOOP.deb
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
loop_deb=$(realpath "$2")
screenshots=$(mktemp -d)
trap 'rm -rf "$screenshots"' EXIT
source "$here/../e2e/checks.sh"

check "tremlet-loop depends on no toolkit and no opener" \
  "$(dpkg-deb -f "$loop_deb" Depends | tr ',' '\n' | grep -c -E 'qt|xdg-utils|libx')" 0
dpkg-deb --fsys-tarfile "$loop_deb" | tar -xO ./usr/bin/tremlet-loop > "$screenshots/tremlet-loop"
check "and links none" "$(objdump -p "$screenshots/tremlet-loop" | grep NEEDED | grep -c -i -E 'qt|libx')" 0
expect "apt-get installs the loop tool" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$loop_deb"
expect "which reads a loop" bash -c 'printf "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\x08\0\0\0\0\0\0\0\0\0\0\0" | /usr/bin/tremlet-loop --json - | grep -q "\"frames\":4"'
check "it depends on the stretcher and the resampler it links" \
  "$(dpkg-deb -f "$loop_deb" Depends | tr ',' '\n' | grep -c -E 'librubberband|libsoxr')" 2
# Two seconds of silence, four beats by the user's word: a copy at 174 BPM.
expect "and makes a loop's copy at a tempo" bash -c '
  cd "$1" &&
  { printf "RIFF\x34\xb1\x02\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\x10\xb1\x02\0"
    head -c 176400 /dev/zero; } > "bar 120 BPM.wav" &&
  /usr/bin/tremlet-loop --fast --beats=4 --to 174 -o copies --json "bar 120 BPM.wav" |
    grep -q "\"conform\":\"made\"" && test -s "copies/bar 174 BPM.wav"' _ "$screenshots"
expect "apt-get installs the calculator" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
expect "the program is /usr/bin/tremlet" test -x /usr/bin/tremlet
expect "its opener, xdg-open, came with it" command -v xdg-open
mapfile -t owned < <(dpkg -L tremlet tremlet-loop 2>/dev/null)
expect "the installed package runs end to end" bash "$here/../e2e/run_e2e.sh" /usr/bin/tremlet "$screenshots"
expect "apt-get removes the packages" env DEBIAN_FRONTEND=noninteractive apt-get remove -y tremlet tremlet-loop

# What the package owned is gone: its files, and its directories unless something else
# still lives in them.
left=()
for path in "${owned[@]}"; do
  if [ -L "$path" ] || [ -f "$path" ]; then
    left+=("$path")
  elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ]; then
    left+=("$path/")
  fi
done
check "nothing the package owned is left behind" "${left[*]}" ""

summary
