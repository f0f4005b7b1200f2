#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What --to makes and what it costs. First bench/conform_check measures the copies of
# generated loops (exact frames, hits, keys, wraps) at 44.1, 48 and 96 kHz; then the
# 44.1 kHz loops are conformed to one tempo by the whole tremlet-loop command on one core,
# stretched and on tape, and the same files are stretched to the same lengths by the
# rubberband program (R3 engine), each command's CPU time taken from the kernel.
#
# Usage: bench/conform_check.sh BUILD_DIR [TEMPO (default 128)] [WORK FOLDER]
# BUILD_DIR has bin/tremlet-loop and bench/conform_check (the bench preset builds them);
# the rubberband program is Debian's rubberband-cli.
set -euo pipefail
build=$(realpath "$1")
tempo=${2:-128}
work=${3:-${TMPDIR:-/tmp}/tremlet-conform-check}
rm -rf "$work"
mkdir -p "$work"

"$build/bench/conform_check" "$work"

python3 - "$build/bin/tremlet-loop" "$tempo" "$work" <<'PYTHON'
import json, os, resource, subprocess, sys
tool, tempo, work = sys.argv[1], sys.argv[2], sys.argv[3]
loops = os.path.join(work, "loops", "44100")

def cpu(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, result.stdout

def conform(name, *options):
    seconds, out = cpu([tool, "-j1", "-q", "--json", "--to", tempo, "-o",
                        os.path.join(work, name), *options, loops])
    return seconds, [json.loads(line) for line in out.decode().splitlines()]

stretched, records = conform("timed-stretch")
made = [r for r in records if r.get("conform") == "made"]
audio = sum(r["seconds"] for r in made)
taped, _ = conform("timed-tape", "--tape")
taped_fast, _ = conform("timed-tape-fast", "--tape", "--fast")
stretched_fast, _ = conform("timed-stretch-fast", "--fast")
listened, _ = cpu([tool, "-j1", "-q", "--json", loops])

os.makedirs(os.path.join(work, "rubberband"), exist_ok=True)
rubberband = 0.0
for r in made:
    seconds, _ = cpu(["rubberband", "-3", "-q", "-D", repr(r["frames_out"] / r["sample_rate"]),
                      r["path"], os.path.join(work, "rubberband", os.path.basename(r["path"]))])
    rubberband += seconds

print(f"{len(made)} loops, {audio:.1f} s of audio at 44.1 kHz, to {tempo} BPM, on one core (CPU s):")
print(f"  tremlet-loop --to, stretched      {stretched:7.2f}  ({stretched / rubberband:.2f}x rubberband -3)")
print(f"    the same without listening      {stretched_fast:7.2f}  ({stretched_fast / rubberband:.2f}x)")
print(f"  rubberband -3 -D, file by file    {rubberband:7.2f}")
print(f"  tremlet-loop --to --tape          {taped:7.2f}  ({audio / taped:.0f}x real time)")
print(f"    the same without listening      {taped_fast:7.2f}  ({audio / taped_fast:.0f}x real time)")
print(f"  tremlet-loop, reading alone       {listened:7.2f}")
PYTHON
