#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What listening claims, both ways: on generated material whose truth is known (drum loops
# on and off their grid, pads, drones and noise cut at whole counts, busy hand percussion
# on and off its grid, drum hits at random times, one-shots) and on Debian's real samples
# where they are installed (lmms-common, hydrogen-drumkits): loops called one-shots and
# one-shots caught, grids claimed without hits, counts right, guesses marked ambiguous,
# and what --write-tags does with them.
#
# Usage: bench/listening_check.sh BUILD_DIR [EACH (default 40)] [WORK FOLDER]
# BUILD_DIR has bin/tremlet-loop, bench/make_loop_corpus and bench/make_listening_corpus
# (the bench preset builds them). The material is made once in the work folder.
set -euo pipefail
build=$(realpath "$1")
each=${2:-40}
work=${3:-${TMPDIR:-/tmp}/tremlet-listening-check}
tool="$build/bin/tremlet-loop"
drums="$work/drums-$((each * 15))"
other="$work/other-$each"

"$build/bench/make_loop_corpus" "$drums" $((each * 15))
"$build/bench/make_listening_corpus" "$other" "$each"
"$tool" -r -q --json "$drums" > "$work/drums.jsonl" || true
"$tool" -r -q --json "$other" > "$work/other.jsonl" || true
for kind in pad drone noise; do
  "$tool" -r -q --json --beats 8 "$other/$kind" || true
done > "$work/other-counted.jsonl"
# What --write-tags would do with the guesses, on a copy (a dry run writes nothing).
"$tool" -r -q --csv --write-tags -n "$other" > "$work/other-tags.csv" 2>/dev/null || true

python3 - "$drums/truth.csv" "$work/drums.jsonl" "$other/truth.csv" "$work/other.jsonl" \
  "$work/other-counted.jsonl" "$work/other-tags.csv" <<'PYTHON'
import collections, csv, json, sys
drum_truth = {r["path"]: r for r in csv.DictReader(open(sys.argv[1]))}
records = [json.loads(line) for line in open(sys.argv[2])]
n = len(records)
one_shots = sum(r.get("one_shot", False) for r in records)
guessed = [r for r in records if r["beats_from"] == "guess"]
right = sum(r["beats"] == int(drum_truth[r["path"]]["beats"]) for r in guessed)
ambiguous = sum(r["ambiguous"] for r in guessed)
off = [r for r in records if float(drum_truth[r["path"]]["trim_ms"]) != 0]
on = [r for r in records if float(drum_truth[r["path"]]["trim_ms"]) == 0]
print(f"drum loops: {one_shots} of {n} called one-shots; count right on {right} of "
      f"{len(guessed)} guessed ({ambiguous} marked ambiguous); off grid called on "
      f"{sum(r.get('on_grid') is False for r in off)} of {len(off)} cut off it, on "
      f"{sum(r.get('on_grid') is False for r in on)} of {len(on)} cut on it")

truth = {r["path"]: r for r in csv.DictReader(open(sys.argv[3]))}
kinds = collections.defaultdict(list)
for line in open(sys.argv[4]):
    record = json.loads(line)
    kinds[truth[record["path"]]["kind"]].append(record)
counted = collections.defaultdict(list)
for line in open(sys.argv[5]):
    record = json.loads(line)
    counted[truth[record["path"]]["kind"]].append(record)
tags = {row["path"]: row for row in csv.DictReader(open(sys.argv[6]))}
for kind, records in kinds.items():
    n = len(records)
    one_shots = sum(r.get("one_shot", False) for r in records)
    line = f"{kind:>10}: {one_shots} of {n} called one-shots"
    if truth[records[0]["path"]]["beats"] != "0":
        right = sum(r["beats"] == int(truth[r["path"]]["beats"]) for r in records)
        doubled = sum(r["beats"] == 2 * int(truth[r["path"]]["beats"]) for r in records)
        ambiguous = [r for r in records if r["ambiguous"]]
        wrong_sure = sum(r["beats"] != int(truth[r["path"]]["beats"]) and not r["ambiguous"]
                         for r in records)
        written = sum(tags[r["path"]]["tags"] == "would-write" for r in records)
        line += (f"; count right {right}, doubled {doubled}; ambiguous {len(ambiguous)}; "
                 f"wrong and not marked {wrong_sure}; --write-tags would write {written}, "
                 f"skip {sum(tags[r['path']]['tags'] == 'skipped' for r in records)}; "
                 f"off grid claimed {sum(r.get('on_grid') is False for r in records)}")
    if counted[kind]:
        line += (f"; with --beats 8: a grid on {sum(r['grid_tempo'] is not None for r in counted[kind])}"
                 f", off grid on {sum(r.get('on_grid') is False for r in counted[kind])}")
    cut = [r for r in records if float(truth[r["path"]]["trim_ms"]) != 0]
    if cut:
        line += f"; cut off its grid: caught on {sum(r.get('on_grid') is False for r in cut)} of {len(cut)}"
    if kind == "scattered":
        sure = sum(r["beats_from"] == "guess" and not r["ambiguous"] for r in records)
        line += (f"; sure counts {sure}; a grid on {sum(r['grid_tempo'] is not None for r in records)}"
                 f"; no count fits {sum(r.get('no_count_fits', False) for r in records)}"
                 f"; --write-tags would write {sum(tags[r['path']]['tags'] == 'would-write' for r in records)}")
    print(line)
PYTHON

count_one_shots() {  # count_one_shots LABEL FOLDER...: how many records say one_shot
  local label=$1
  shift
  { "$tool" -r -q --json "$@" 2>/dev/null || true; } | python3 -c '
import json, sys
records = [r for r in map(json.loads, sys.stdin) if "error" not in r]
one_shots = sum(r["one_shot"] for r in records)
print(f"{sys.argv[1]}: {one_shots} of {len(records)} called one-shots")
' "$label"
}
lmms=/usr/share/lmms/samples
if [ -d "$lmms" ]; then
  count_one_shots "lmms-common's drums (one-shots)" "$lmms/drums"
  count_one_shots "lmms-common's loops (beats, bassloops, latin)" "$lmms/beats" "$lmms/bassloops" "$lmms/latin"
  echo "lmms-common's loops and pads:"
  "$tool" -q "$lmms/beats" "$lmms/bassloops" "$lmms/latin" "$lmms/stringsnpads" || true
else
  echo "(lmms-common is not installed: no real loops)"
fi
hydrogen=/usr/share/hydrogen/data/drumkits
if [ -d "$hydrogen" ]; then
  count_one_shots "hydrogen-drumkits' samples (one-shots)" "$hydrogen"
else
  echo "(hydrogen-drumkits is not installed: no real one-shots)"
fi
