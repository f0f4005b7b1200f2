// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The formats of loop files, in one table that reading and tagging share: what a person
// calls each, the extensions a folder's files are picked by and the first bytes that tell
// it. Only these go to libsndfile: what else it reads (a score of old formats) is no loop
// file. Adding a format is a row here, plus its row in tags/tag_places.h (what is written
// into it) and its codec's code in tags/. Pure; no state.
//
//   FormatOfHead("RIFF....WAVE...")        -> the WAV row
//   FormatOfHead("RF64....WAVE...")        -> the RF64 row
//   FormatOfHead("OggS" ... "\x01vorbis")  -> the Ogg Vorbis row, of the family "Ogg"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace loops {

// Each row's own name in code, in the table's order (Mp3 last).
enum class FormatId { Wav, Rf64, Wave64, Aiff, Caf, Flac, OggVorbis, OggOpus, OtherOgg, Mp3 };
inline constexpr std::size_t kFormatCount = static_cast<std::size_t>(FormatId::Mp3) + 1;

// How many bytes FormatOfHead looks at: Ogg names its codec in the first page's packet.
inline constexpr std::size_t kHeadBytes = 36;

struct AudioFormat {
  FormatId id;
  std::string_view family;                     // as the documents and errors name it
  std::string_view name;                       // this kind of it: "WAV", "Ogg Vorbis"
  std::array<std::string_view, 4> extensions;  // lower case; unused ones empty
  bool (*startsWith)(std::string_view head);   // the file's first kHeadBytes, or fewer
};

// In the order of their ids.
extern const std::array<AudioFormat, kFormatCount> kAudioFormats;

// The format whose first bytes these are, or nothing.
const AudioFormat* FormatOfHead(std::string_view head);

// Whether a name ends in one of the formats' extensions, in any case; how a folder's
// files are picked:
//   HasAudioExtension("Kick.WAV")    -> true
//   HasAudioExtension("notes.txt")   -> false
//   HasAudioExtension("dir.wav/x")   -> false
bool HasAudioExtension(std::string_view name);

// The families in a sentence: "WAV, W64, AIFF, CAF, FLAC, Ogg or MP3".
std::string FormatNames(std::string_view lastJoin);

// The size of an ID3v2 tag at the start of `head` (header, body, footer), or 0: an MP3's
// tag, or one a tagger put before a FLAC stream.
std::size_t Id3v2Size(std::string_view head);

}  // namespace loops
