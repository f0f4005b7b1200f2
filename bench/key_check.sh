#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How well tremlet-loop names keys: loops written as MIDI in all 24 keys (chords, bass and
# melody, with and without drums) and drum-only loops, rendered with FluidSynth and
# Debian's General MIDI soundfont (fluidsynth, fluid-soundfont-gm; sox cuts them), scored as MIREX scores
# key finding: 1 for the key, 0.5 a fifth away in the same mode, 0.3 the relative key, 0.2
# the parallel key, 0 otherwise (no key included). The loops without drums are played again
# out of tune (sox's pitch: -40, -32, +32 and +40 cents; an A = 432 Hz instrument is -32),
# and scored alike. Keys shown as doubtful count as named, and are counted apart: they are
# never written, so the written keys' share of right ones is given too.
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
cents=(-40 -32 32 40)
for shift in "${cents[@]}"; do
  mkdir -p "$work/detuned$shift"
  for wav in "$work"/audio/*.wav; do
    case $(basename "$wav") in *-drums.wav | drums*) continue ;; esac
    out="$work/detuned$shift/$(basename "$wav")"
    [ -f "$out" ] || sox "$wav" "$out" pitch "$shift" 2>/dev/null
  done
done
"$build/bin/tremlet-loop" -q --json "$work"/audio/*.wav > "$work/heard.jsonl" || true
for shift in "${cents[@]}"; do
  "$build/bin/tremlet-loop" -q --json "$work/detuned$shift"/*.wav || true
done > "$work/detuned.jsonl"
python3 - "$work/midi/truth.csv" "$work/heard.jsonl" "$work/detuned.jsonl" <<'PYTHON'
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
groups = {"without drums": [], "with drums": [], "drums only": [], "detuned": []}
for path, detuned in ((sys.argv[2], False), (sys.argv[3], True)):
    for line in open(path):
        record = json.loads(line)
        name = os.path.basename(record["path"])
        key = truth[name]
        heard = (record.get("key"), record.get("key_ambiguous", False))
        group = "drums only" if not key else ("with drums" if "-drums" in name else "without drums")
        groups["detuned" if detuned else group].append((key, heard))
for group, pairs in groups.items():
    if group == "drums only":
        none = sum(heard is None for _, (heard, _) in pairs)
        print(f"{group}: no key on {none} of {len(pairs)}")
        continue
    scores = [score(key, heard) for key, (heard, _) in pairs]
    same = sum(s == 1.0 for s in scores)
    none = sum(heard is None for _, (heard, _) in pairs)
    sure = [key == heard for key, (heard, doubtful) in pairs if heard and not doubtful]
    doubtful = [key == heard for key, (heard, doubtful) in pairs if heard and doubtful]
    print(f"{group}: MIREX score {sum(scores) / len(scores):.3f}; same key {same} of {len(pairs)}"
          f" ({100 * same / len(pairs):.0f} %); no key {none}; doubtful {len(doubtful)}"
          f" ({len(doubtful) - sum(doubtful)} of them wrong); written keys right"
          f" {sum(sure)} of {len(sure)}")
PYTHON
