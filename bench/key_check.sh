#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How well tremlet-loop names keys: loops written as MIDI in all 24 keys (chords, bass and
# melody, with and without drums) and drum-only loops, rendered with FluidSynth and
# Debian's General MIDI soundfont (fluidsynth, fluid-soundfont-gm; sox cuts them), scored as MIREX scores
# key finding: 1 for the key, 0.5 a fifth away in the same mode, 0.3 the relative key, 0.2
# the parallel key, 0 otherwise (no key included).
#
# Usage: bench/key_check.sh BUILD_DIR [WORK FOLDER]
# BUILD_DIR has bin/tremlet-loop and bench/make_key_corpus (the bench preset builds them).
set -euo pipefail
build=$(realpath "$1")
work=${2:-${TMPDIR:-/tmp}/tremlet-key-check}
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
if ! command -v fluidsynth >/dev/null || ! command -v sox >/dev/null || [ ! -f "$soundfont" ]; then
  echo "FluidSynth, its soundfont or sox is not installed (Debian's fluidsynth,"
  echo "fluid-soundfont-gm, sox)."
  exit 0
fi
mkdir -p "$work/midi" "$work/audio"
"$build/bench/make_key_corpus" "$work/midi"
# Rendered, then cut at the loop's end: the soundfont's release and reverb ring past it.
while IFS=, read -r name _ seconds; do
  [ "$name" = name ] && continue
  wav="$work/audio/${name%.mid}.wav"
  if [ ! -f "$wav" ]; then
    fluidsynth -ni -q -g 0.6 -r 44100 -F "$work/whole.wav" "$soundfont" "$work/midi/$name" \
      >/dev/null 2>&1
    sox "$work/whole.wav" "$wav" trim 0 "$seconds"
  fi
done < "$work/midi/truth.csv"
"$build/bin/tremlet-loop" -q --json "$work"/audio/*.wav > "$work/heard.jsonl" || true
python3 - "$work/midi/truth.csv" "$work/heard.jsonl" <<'PYTHON'
import csv, json, os, sys
TONICS = ["C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
def parse(name):
    tonic, mode = name.split()
    return TONICS.index(tonic), mode
def score(truth, heard):
    if heard is None:
        return 0.0
    (t, m), (h, n) = parse(truth), parse(heard)
    if (t, m) == (h, n):
        return 1.0
    if m == n and (h - t) % 12 in (5, 7):
        return 0.5
    relative = (t + 9) % 12 if m == "major" else (t + 3) % 12
    if m != n and h == relative:
        return 0.3
    if m != n and h == t:
        return 0.2
    return 0.0
truth = {row["name"].replace(".mid", ".wav"): row["key"] for row in csv.DictReader(open(sys.argv[1]))}
groups = {"without drums": [], "with drums": [], "drums only": []}
for line in open(sys.argv[2]):
    record = json.loads(line)
    name = os.path.basename(record["path"])
    key = truth[name]
    heard = record.get("key")
    group = "drums only" if not key else ("with drums" if "-drums" in name else "without drums")
    groups[group].append((key, heard))
for group, pairs in groups.items():
    if group == "drums only":
        none = sum(heard is None for _, heard in pairs)
        print(f"{group}: no key on {none} of {len(pairs)}")
        continue
    scores = [score(key, heard) for key, heard in pairs]
    same = sum(s == 1.0 for s in scores)
    none = sum(heard is None for _, heard in pairs)
    print(f"{group}: MIREX score {sum(scores) / len(scores):.3f}; same key {same} of {len(pairs)}"
          f" ({100 * same / len(pairs):.0f} %); no key {none}")
PYTHON
