#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What listening says, by two builds of tremlet-loop over the same folders: every record's
# count, its source, tempo, grid, trim, one-shot, ambiguity, key and doubt, compared file by
# file; each difference is printed, and the number of records that differ. For a change
# meant to make listening faster and say the same.
#
# Usage: bench/records_diff.sh BEFORE_TOOL AFTER_TOOL FOLDER...
set -euo pipefail
before=$1
after=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$before" -r -q --json "$@" > "$work/before.jsonl" 2>/dev/null || true
"$after" -r -q --json "$@" > "$work/after.jsonl" 2>/dev/null || true
python3 - "$work/before.jsonl" "$work/after.jsonl" <<'PYTHON'
import json, sys
fields = ["frames", "exact", "beats", "beats_from", "tempo_text", "one_shot", "grid_tempo_text",
          "on_grid", "trim_ms", "ambiguous", "key", "key_ambiguous", "no_count_fits", "error"]
def records(path):
    return {r["path"]: r for r in map(json.loads, open(path))}
before, after = records(sys.argv[1]), records(sys.argv[2])
differ = 0
for path in sorted(set(before) | set(after)):
    old, new = before.get(path, {}), after.get(path, {})
    changes = []
    for field in fields:
        a, b = old.get(field), new.get(field)
        if field == "trim_ms" and a is not None and b is not None:
            a, b = round(a), round(b)  # as the table shows it
        if a != b:
            changes.append(f"{field} {a} -> {b}")
    if changes:
        differ += 1
        print(f"{path}: " + "; ".join(changes))
print(f"{len(before)} records before, {len(after)} after; {differ} differ")
PYTHON
