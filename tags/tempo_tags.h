// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loop's tempo and key in its file's tags: what the file carries now, and a tagged copy
// of it. The places each format keeps them in are in loops/audio_formats.h; what each
// holds:
//   ID3v2 TBPM, TKEY                a whole number (the tag's own version; v2.4 for a new
//                                   tag); the key as ID3 spells it, "F#m"
//   Vorbis comment BPM, INITIALKEY  three decimals; "F#m"
//   acid chunk                      beats and tempo, before the audio; the tonic as a
//                                   MIDI note, 60 to 71, with the root-note flag
// Nothing here replaces a file: WriteTaggedCopy fills a new file that the caller verifies
// with CompareCopy and then puts in place. Never throws; failures come back as sentences.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/audio_formats.h"
#include "loops/musical_key.h"

namespace tags {

using loops::AudioFormat;
using loops::TagPlace;

struct TaggableFile {
  const AudioFormat* format = nullptr;
  std::string error;  // when there is none: "Tags are not written into CAF files."
};

// The format by the file's first bytes, where it is one that tags are written into.
TaggableFile TaggableFormatOf(int fd);

// A tempo a place holds, and the count it gives a loop of the file's length, as reading
// the file would take it (nothing where the reader would not take it as a tempo).
struct PlacedTempo {
  TagPlace place;
  std::string text;  // as in the file: "120", "92.500"; an acid chunk's as a number
  std::optional<double> beats;
};

// A key a place holds: as written, and the key it names (an acid chunk's root note names a
// tonic alone; nothing where the text is no key).
struct PlacedKey {
  TagPlace place;
  std::string text;
  std::optional<loops::Key> key;
  bool tonicOnly = false;
};

// What the file's places hold now; empty lists where none holds a tempo or a key. `path`
// names the file TagLib reads; `fd` is the same file open.
struct TempoTags {
  std::vector<PlacedTempo> tempos;
  std::string error;
  std::vector<PlacedKey> keys = {};
};
TempoTags ReadTempoTags(const AudioFormat& format, const std::string& path, int fd, double seconds);

// The text a place gets for the tempo:
//   TempoText(Id3, 127.5)      -> "128"     // whole, half up
//   TempoText(Vorbis, 127.5)   -> "127.500"
//   TempoText(Acid, 127.5)     -> "127.5"   // a 32-bit float; shortest digits
std::string TempoText(TagPlace place, double tempo);

// The count a reader takes from a tempo tag's text for a loop `seconds` long, or nothing
// where the text is no tempo:
//   BeatsOfTempoText("120", 2)  -> 4
//   BeatsOfTempoText("fast", 2) -> nothing
std::optional<double> BeatsOfTempoText(std::string_view text, double seconds);

// Whether a place's key is the loop's: the same key, or for a root note the same tonic.
bool SameKey(const PlacedKey& placed, loops::Key key);

// What a tagged copy gets: the tempo (and in an acid chunk the beats) in some places, the
// key in some; each replaces what its place held.
struct TagWrites {
  std::vector<TagPlace> tempoPlaces;
  double beats = 0;
  double tempo = 0;
  std::vector<TagPlace> keyPlaces = {};
  std::optional<loops::Key> key = {};

  bool Tempo(TagPlace place) const;
  bool Key(TagPlace place) const;
  bool Any(TagPlace place) const { return Tempo(place) || Key(place); }
};

// Copies the file open as `fd` (`size` bytes) into the empty file `copyFd` at
// `copyPath`, with the writes; every other byte, chunk and tag as it was. The copy is not
// flushed. An empty string when done.
std::string WriteTaggedCopy(const AudioFormat& format, int fd, std::int64_t size,
                            const std::string& copyPath, int copyFd, const TagWrites& writes);

// Whether the copy holds the very same audio and every tag, chunk and picture of the
// file but what was written: for WAV and AIFF every chunk byte for byte, for the
// compressed formats their coded audio byte for byte (tags/coded_audio.h). Nothing when
// they agree; else what differs.
std::optional<std::string> CompareCopy(const AudioFormat& format, const std::string& path, int fd,
                                       const std::string& copyPath, int copyFd,
                                       const TagWrites& writes);

}  // namespace tags
