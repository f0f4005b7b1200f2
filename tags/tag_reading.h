// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a file's tags say now of a loop's tempo and key, read from the tags' bytes
// (loops/tag_blocks.h) in every block the file has (a second ID3 chunk's count as the
// file's own), and whether the tags could be rewritten without losing a byte of them. What
// each place holds:
//   ID3v2 TBPM, TKEY                a whole number; the key as ID3 spells it, "F#m"
//   Vorbis comment BPM, INITIALKEY  three decimals; "F#m"
//   acid chunk                      beats and tempo, before the audio; the tonic as a
//                                   MIDI note, 60 to 71, with the root-note flag
// Never throws; failures come back as sentences.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/audio_formats.h"
#include "loops/musical_key.h"
#include "tags/tag_places.h"

namespace tags {

using loops::AudioFormat;

struct TaggableFile {
  const AudioFormat* format = nullptr;
  const FormatTags* places = nullptr;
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

// What the file's places hold now; empty lists where none holds a tempo or a key.
// `unkeepable` says why its tags could not be rewritten as they are (a frame the parse
// stops at, a second ID3 chunk, a comment block that does not add up, data after the
// comments, a tag of 200,000 frames): written into, they would lose what a tag library
// cannot keep.
struct TempoTags {
  std::vector<PlacedTempo> tempos;
  std::string error;
  std::vector<PlacedKey> keys = {};
  std::string unkeepable = {};
};
TempoTags ReadTempoTags(const AudioFormat& format, int fd, double seconds);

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

// Whether what follows a Vorbis comment's fields is padding, which a writer may drop: in an
// Opus header, data whose first byte's lowest bit is clear (RFC 7845, 5.2).
bool OpusPadding(const AudioFormat& format, std::string_view tail);

// Whether a place's key is the loop's: the same key, or for a root note the same tonic.
bool SameKey(const PlacedKey& placed, loops::Key key);

}  // namespace tags
