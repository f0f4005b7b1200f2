#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How fast tremlet-loop reads a loop library, listening to each file and by header alone
# (--fast), against aubio's beat tracker on the same files; how fast it tags the library
# (--write-tags) and re-runs over it tagged; how right what it hears is against what the
# corpus maker wrote; and its memory over 10,000 and 100,000 files.
#
# Usage: bench/loop_files_bench.sh BUILD_DIR [FILES (default 2000)] [WORK FOLDER]
# BUILD_DIR has bin/tremlet-loop and bench/make_loop_corpus (the bench preset builds
# both). The corpus is made once in the work folder and kept for later runs.
set -euo pipefail
build=$(realpath "$1")
files=${2:-2000}
work=${3:-${TMPDIR:-/tmp}/tremlet-loop-bench}
tool="$build/bin/tremlet-loop"
corpus="$work/corpus-$files"

mkdir -p "$corpus"
echo "corpus: $files drum loops (WAV, FLAC, Ogg Vorbis; 1 to 10 s; one in three cut off its grid) in $corpus"
"$build/bench/make_loop_corpus" "$corpus" "$files"
du -sh "$corpus" | cut -f1 | sed 's/^/size: /'

# Warm cache: everything read once before it counts.
"$tool" -r --json "$corpus" > /dev/null

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds_of() {  # seconds_of COMMAND...: wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null || true  # a failed file (exit 1) still counts as a run
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

for mode in listening fast; do
  echo
  echo "tremlet-loop over the corpus, $mode, 5 runs (wall seconds, median):"
  for jobs in 1 0; do
    args=(-r --json)
    [ "$mode" = fast ] && args+=(--fast)
    [ "$jobs" -ne 0 ] && args+=(-j "$jobs")
    wall=$(for _ in 1 2 3 4 5; do seconds_of "$tool" "${args[@]}" "$corpus"; done | median)
    label=$([ "$jobs" -eq 0 ] && echo "all cores" || echo "1 thread")
    printf '  %-10s %8.3f s  %8.0f files/s  %8.3f ms a file\n' "$label" "$wall" \
      "$(echo "$files / $wall" | bc -l)" "$(echo "1000 * $wall / $files" | bc -l)"
  done
  [ "$mode" = listening ] && listening_wall=$wall
done
wall=$listening_wall
ours=$(echo "$wall / $files" | bc -l)

if command -v aubio >/dev/null 2>&1; then
  sample=40
  mapfile -t some < <(find "$corpus" -type f ! -name truth.csv | sort | head -n "$sample")
  aubio_wall=$(seconds_of sh -c 'for f in "$@"; do aubio tempo "$f" 2>/dev/null; done' aubio "${some[@]}")
  theirs=$(echo "$aubio_wall / $sample" | bc -l)
  echo
  printf 'aubio tempo, one file after another, %d files: %.3f s a file\n' "$sample" "$theirs"
  printf 'tremlet-loop is %.0f times faster a file\n' "$(echo "$theirs / $ours" | bc -l)"
else
  echo "(aubio tempo is not installed: Debian's aubio-tools; no comparison)"
fi

# Tagging: each run over a fresh copy of the corpus (the copy is not timed, and read once to
# be warm), every file copied, flushed, verified and renamed; then runs over the tagged
# copy, where every file is already tagged, against reading it without --write-tags.
tagged="$work/tagged-$files"
echo
echo "tremlet-loop --write-tags over a fresh copy of the corpus, 5 runs (wall seconds, median):"
wall=$(for _ in 1 2 3 4 5; do
  rm -rf "$tagged" && cp -a "$corpus" "$tagged" && cat "$tagged"/*/* > /dev/null
  seconds_of "$tool" -r -q --write-tags --json "$tagged" 2>/dev/null
done | median)
printf '  writing    %8.3f s  %8.0f files/s\n' "$wall" "$(echo "$files / $wall" | bc -l)"
"$tool" -r -q --write-tags "$tagged" 2>&1 > /dev/null | tail -n 1 | sed "s/^/  again: /" || true
for mode in again reading; do
  args=(-r -q --json)
  [ "$mode" = again ] && args+=(--write-tags)
  wall=$(for _ in 1 2 3 4 5; do seconds_of "$tool" "${args[@]}" "$tagged" 2>/dev/null; done | median)
  label=$([ "$mode" = again ] && echo "untouched" || echo "reading")
  printf '  %-10s %8.3f s  %8.0f files/s\n' "$label" "$wall" "$(echo "$files / $wall" | bc -l)"
done

# What it heard against what the corpus maker wrote.
echo
"$tool" -r --json "$corpus" > "$work/heard-$files.jsonl"
python3 - "$corpus/truth.csv" "$work/heard-$files.jsonl" <<'PYTHON'
import csv, json, sys
truth = {row["path"]: row for row in csv.DictReader(open(sys.argv[1]))}
guessed = right = within = off_right = off_total = on_false = on_total = total = 0
for line in open(sys.argv[2]):
    record = json.loads(line)
    row = truth.get(record["path"])
    if row is None or "error" in record:
        continue
    total += 1
    tempo, beats, trim = float(row["tempo"]), int(row["beats"]), float(row["trim_ms"])
    if record["beats_from"] == "guess":
        guessed += 1
        right += record["beats"] == beats
    grid = record.get("grid_tempo")
    within += grid is not None and abs(grid - tempo) <= 0.5
    if trim != 0:
        off_total += 1
        off_right += record.get("on_grid") is False
    else:
        on_total += 1
        on_false += record.get("on_grid") is False
print(f"heard: count right on {right} of {guessed} guessed; grid tempo within 0.5 BPM on "
      f"{within} of {total}; off grid called on {off_right} of {off_total} cut off it, "
      f"false alarms on {on_false} of {on_total} cut on it")
PYTHON

# Real loops, where Debian's lmms-common is installed: what a person would read off them.
lmms=/usr/share/lmms/samples
if [ -d "$lmms/beats" ]; then
  echo
  echo "lmms-common's loops (beats, bassloops, latin):"
  "$tool" -q "$lmms/beats" "$lmms/bassloops" "$lmms/latin"
fi

# Many files: the corpus linked again and again (hard links, no more disk), in folders of
# 1000 as a large library keeps them. Memory must not grow with the count.
echo
echo "peak memory by number of files (all cores, listening, JSON to /dev/null):"
for total in 10000 100000; do
  many="$work/links-$total"
  if [ ! -d "$many" ]; then
    mkdir -p "$many"
    mapfile -t sources < <(find "$corpus" -type f ! -name truth.csv | sort)
    for ((i = 0; i < total; i++)); do
      folder="$many/f$((i / 1000))"
      [ $((i % 1000)) -eq 0 ] && mkdir -p "$folder"
      source=${sources[$((i % ${#sources[@]}))]}
      ln "$source" "$folder/$i.${source##*.}"
    done
  fi
  kb=$( { /usr/bin/time -f '%M' "$tool" -r --json "$many" > /dev/null; } 2>&1 | tail -n 1)
  printf '  %7d files: %6d KiB\n' "$total" "$kb"
done
