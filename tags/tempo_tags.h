// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loop's tempo in its file's tags: what the file carries now, and a tagged copy of it.
// The places each format keeps a tempo in are in loops/audio_formats.h; what each holds:
//   ID3v2 TBPM          a whole number (the tag's own version; v2.4 for a new tag)
//   Vorbis comment BPM  three decimals
//   acid chunk          beats and tempo, before the audio
// Nothing here replaces a file: WriteTaggedCopy fills a new file that the caller verifies
// with CompareCopy and then puts in place. Never throws; failures come back as sentences.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/audio_formats.h"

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

// What the file's places hold now; an empty list where none holds a tempo. `path` names
// the file TagLib reads; `fd` is the same file open.
struct TempoTags {
  std::vector<PlacedTempo> tempos;
  std::string error;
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

// Copies the file open as `fd` (`size` bytes) into the empty file `copyFd` at
// `copyPath`, with the tempo (and for an acid chunk the beats) in each of `places`, each
// replacing what that place held; every other byte, chunk and tag as it was. The copy is
// not flushed. An empty string when done.
std::string WriteTaggedCopy(const AudioFormat& format, int fd, std::int64_t size,
                            const std::string& copyPath, int copyFd,
                            const std::vector<TagPlace>& places, double beats, double tempo);

// Whether the copy holds the very same audio and every tag, chunk and picture of the
// file but the tempo's places: for WAV and AIFF every chunk byte for byte, for the
// compressed formats their coded audio byte for byte (loops/coded_audio.h). Nothing when
// they agree; else what differs.
std::optional<std::string> CompareCopy(const AudioFormat& format, const std::string& path, int fd,
                                       const std::string& copyPath, int copyFd,
                                       const std::vector<TagPlace>& places);

}  // namespace tags
