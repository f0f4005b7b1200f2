#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What --write-tags does to files whose tags and chunks are damaged (made by
# make_damaged_tags: second ID3 chunks, frames of no size or past their tag, comments that
# do not add up, truncations, flipped header bytes...): run over them with a count the user
# gives by a range, every file must be left as it was, or keep every byte outside the places
# written (its chunks, its ID3v2 frames and Vorbis fields but the tempo's and the key's, its
# coded audio), checked here by a reader of our own, byte for byte. Prints the outcomes and
# every file that broke the rule.
#
# Usage: bench/damaged_tags_check.sh BUILD_DIR [WORK FOLDER]
# BUILD_DIR has bin/tremlet-loop and bench/make_damaged_tags (the bench preset builds them).
set -euo pipefail
build=$(realpath "$1")
work=${2:-${TMPDIR:-/tmp}/tremlet-damaged-tags}
rm -rf "$work"
"$build/bench/make_damaged_tags" "$work" 32
status=0
"$build/bin/tremlet-loop" -q --json --write-tags --range 100-200 "$work" > "$work.jsonl" 2> "$work.err" ||
  status=$?
echo "tremlet-loop exit status $status; $(wc -l < "$work.err") lines on standard error:"
tail -n 1 "$work.err"
python3 - "$work" "$work.jsonl" <<'PYTHON'
import collections, json, os, struct, sys
folder, records = sys.argv[1], sys.argv[2]
WRITTEN_FRAMES = {b"TBPM", b"TKEY"}
WRITTEN_FIELDS = {"BPM", "INITIALKEY"}

def syncsafe(b):
    return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]

def id3_frames(tag):
    """The frames but the tempo's and the key's, each (id, flags, data) as bytes."""
    version, size = tag[3], syncsafe(tag[6:10])
    body, frames, at = tag[10:10 + size], [], 0
    while at + 10 <= len(body) and body[at] != 0:
        fid, fsize = body[at:at + 4], body[at + 4:at + 8]
        length = syncsafe(fsize) if version == 4 else struct.unpack(">I", fsize)[0]
        if fid not in WRITTEN_FRAMES:
            frames.append((fid, body[at + 8:at + 10], body[at + 10:at + 10 + length]))
        at += 10 + length
    return frames

def id3_size(b):
    return 10 + syncsafe(b[6:10]) if b[:3] == b"ID3" else 0

def chunks(b):
    big = b[:4] == b"FORM"
    at, out = 12, []
    while at + 8 <= len(b):
        cid = b[at:at + 4]
        size = struct.unpack(">I" if big else "<I", b[at + 4:at + 8])[0]
        out.append((cid, b[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    return out

def comment_fields(body):
    vendor = struct.unpack("<I", body[:4])[0]
    at = 4 + vendor
    count = struct.unpack("<I", body[at:at + 4])[0]
    at += 4
    fields = []
    for _ in range(count):
        length = struct.unpack("<I", body[at:at + 4])[0]
        fields.append(body[at + 4:at + 4 + length])
        at += 4 + length
    kept = [f for f in fields if f.split(b"=")[0].decode("latin-1").upper() not in WRITTEN_FIELDS]
    return body[4:4 + vendor], sorted(kept, key=lambda f: f.split(b"=")[0]), body[at:]

def flac_parts(b):
    at = id3_size(b) + 4
    blocks, comment = [], None
    while True:
        kind, length = b[at] & 0x7F, int.from_bytes(b[at + 1:at + 4], "big")
        if kind == 4:
            comment = comment_fields(b[at + 4:at + 4 + length])
        elif kind != 1:
            blocks.append((kind, b[at + 4:at + 4 + length]))
        last = b[at] & 0x80
        at += 4 + length
        if last:
            return blocks, comment, b[at:]

def ogg_packets(b):
    at, packets, packet = 0, [], b""
    while at + 27 <= len(b):
        segments = b[at + 26]
        table = b[at + 27:at + 27 + segments]
        body_at = at + 27 + segments
        for lacing in table:
            packet += b[body_at:body_at + lacing]
            body_at += lacing
            if lacing < 255:
                packets.append(packet)
                packet = b""
        at = body_at
    return packets

def kept(old, new):
    """Every byte outside the places written, the same."""
    if old[:4] in (b"RIFF", b"FORM"):
        def split(b):
            plain = [c for c in chunks(b) if c[0] not in (b"acid", b"ID3 ", b"id3 ")]
            tags = [id3_frames(c[1]) for c in chunks(b) if c[0] in (b"ID3 ", b"id3 ")]
            return plain, tags
        (a, at), (b, bt) = split(old), split(new)
        return a == b and (at == bt or (not at and len(bt) == 1 and not bt[0]))
    if old[:4] == b"fLaC" or old[id3_size(old):id3_size(old) + 4] == b"fLaC":
        return flac_parts(old) == flac_parts(new) or (
            flac_parts(old)[0::2] == flac_parts(new)[0::2] and flac_parts(old)[1] is None
            and flac_parts(new)[1][1] == [])
    if old[:4] == b"OggS":
        a, b = ogg_packets(old), ogg_packets(new)
        header = 3 if a[0][1:7] == b"vorbis" else 2
        body = lambda p: p[7:] if header == 3 else p[8:]
        ca, cb = comment_fields(body(a[1])), comment_fields(body(b[1]))
        pad = lambda tail: b"" if header == 2 and tail[:1] and not tail[0] & 1 else tail
        return a[:1] + a[2:] == b[:1] + b[2:] and ca[:2] == cb[:2] and pad(ca[2]) == pad(cb[2])
    # MP3: its frames and what follows them, and the tag's frames.
    ta, tb = id3_size(old), id3_size(new)
    return old[ta:] == new[tb:] and (id3_frames(old[:ta]) if ta else []) == id3_frames(new[:tb])

outcomes = collections.Counter()
reasons = collections.Counter()
untouched = intact = 0
broken = []
for line in open(records):
    record = json.loads(line)
    name = os.path.basename(record["path"])
    outcomes[record.get("tags", "unread")] += 1
    if record.get("tags") in ("skipped", "failed") and "tags_reason" in record:
        reasons[record["tags_reason"][:70]] += 1
for name in sorted(os.listdir(folder)):
    if name.startswith("."):
        continue
    old = open(os.path.join(folder, ".pristine", name), "rb").read()
    new = open(os.path.join(folder, name), "rb").read()
    if old == new:
        untouched += 1
        continue
    try:
        ok = kept(old, new)
    except Exception as error:
        ok = False
    if ok:
        intact += 1
    else:
        broken.append(name)
print(f"{untouched + intact + len(broken)} files: {untouched} untouched, {intact} written "
      f"keeping every other byte, {len(broken)} that lost or changed something else")
print("outcomes:", dict(outcomes))
for reason, count in reasons.most_common():
    print(f"  {count:4d}  {reason}")
for name in broken:
    print("  broken:", name)
sys.exit(1 if broken else 0)
PYTHON
