// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tagged copy of a loop file: every byte, chunk and tag as the file has them but the
// tempo and the key in the places the policy chose. An acid chunk is our own splice of
// the file's chunks; ID3v2 tags and Vorbis comments are TagLib's to write. Nothing here
// replaces a file: the caller checks the copy (tags/tag_comparison.h) and puts it in place.
// Never throws; failures come back as sentences.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loops/audio_formats.h"
#include "loops/musical_key.h"
#include "tags/tag_places.h"

namespace tags {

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
std::string WriteTaggedCopy(const loops::AudioFormat& format, int fd, std::int64_t size,
                            const std::string& copyPath, int copyFd, const TagWrites& writes);

}  // namespace tags
