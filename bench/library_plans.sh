#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What --write-tags would write into Debian's real sample libraries, as a new user would
# first try it (-r --write-tags -n): the tempo and key writes planned in each folder of
# hydrogen-drumkits (single drum sounds: none should get either) and lmms-common (drums
# and instruments: single sounds; beats, bassloops, latin: loops), each planned write
# listed with its count, tempo and key.
#
# Usage: bench/library_plans.sh BUILD_DIR   (BUILD_DIR has bin/tremlet-loop)
set -euo pipefail
tool="$(realpath "$1")/bin/tremlet-loop"
records=$(mktemp)
trap 'rm -f "$records"' EXIT
for library in /usr/share/hydrogen/data/drumkits /usr/share/lmms/samples; do
  if [ ! -d "$library" ]; then
    echo "($library is not there: install hydrogen-drumkits and lmms-common)"
    continue
  fi
  "$tool" -r -q --csv --write-tags -n "$library" > "$records" 2>/dev/null || true
  python3 - "$library" "$records" <<'PYTHON'
import collections, csv, os, sys
library = sys.argv[1]
rows = list(csv.DictReader(open(sys.argv[2])))
folders = collections.defaultdict(lambda: {"files": 0, "tempo": [], "key": []})
for row in rows:
    folder = folders[os.path.relpath(os.path.dirname(row["path"]), library)]
    folder["files"] += 1
    if row.get("tags_tempo") == "would-write":
        folder["tempo"].append(row)
    if row.get("tags_key") == "would-write":
        folder["key"].append(row)
print(f"{library}: {len(rows)} files; planned writes by folder (tempo, key)")
for name, folder in sorted(folders.items()):
    print(f"  {name}: {folder['files']} files, tempo {len(folder['tempo'])}, key {len(folder['key'])}")
    planned = {row["path"]: row for row in folder["tempo"] + folder["key"]}
    for path, row in sorted(planned.items()):
        tempo = f"{row['beats']} beats at {row['tempo_text']}" if row in folder["tempo"] else "-"
        grid = f" (grid {row['grid_tempo_text']})" if row.get("on_grid") == "false" else ""
        key = row["key_text"] if row in folder["key"] else "-"
        print(f"      {os.path.basename(path)}: {tempo}{grid}, key {key}, {row['seconds'][:6]} s")
PYTHON
done
