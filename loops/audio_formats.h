// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The formats of loop files, in one table that reading and tagging share: what a person
// calls each, the extensions a folder's files are picked by, the first bytes that tell it,
// and, where a tempo is written into it, the places that keep the tempo and how a tagged
// copy is checked against the file. Only these go to libsndfile: what else it reads (a
// score of old formats) is no loop file. Adding a format is a row here, plus its codec's
// code in tags/ (where TagLib opens it, how its coded audio is compared). Pure; no state.
//
//   FormatOfHead("RIFF....WAVE...")        -> the WAV row: acid chunk and ID3 TBPM
//   FormatOfHead("RF64....WAVE...")        -> the RF64 row: read, never tagged
//   FormatOfHead("OggS" ... "\x01vorbis")  -> the Ogg Vorbis row, of the family "Ogg"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace loops {

// Each row's own name in code.
enum class FormatId { Wav, Rf64, Wave64, Aiff, Caf, Flac, OggVorbis, OggOpus, OtherOgg, Mp3 };

// Where a format keeps a loop's tempo.
enum class TagPlace { Id3, Vorbis, Acid };

// How a tagged copy is shown to hold the file's very audio: its chunks byte for byte but
// the tempo's places (the audio is one of them), or its coded stream byte for byte.
enum class AudioCheck { None, Chunks, FlacFrames, MpegFrames, OggPages };

// How many bytes FormatOfHead looks at: Ogg names its codec in the first page's packet.
inline constexpr std::size_t kHeadBytes = 36;

struct AudioFormat {
  FormatId id;
  std::string_view family;                     // as the documents and errors name it
  std::string_view name;                       // this kind of it: "WAV", "Ogg Vorbis"
  std::array<std::string_view, 4> extensions;  // lower case; unused ones empty
  bool (*startsWith)(std::string_view head);   // the file's first kHeadBytes, or fewer
  // Writing the tempo: its places (none: the format is not tagged); an acid chunk among
  // them makes the copy a splice of the file's chunks, else the file is copied whole and
  // its tag rewritten.
  std::array<TagPlace, 2> places;
  std::size_t placeCount = 0;
  AudioCheck check = AudioCheck::None;
  std::size_t oggHeaderPackets = 0;  // the codec headers before an Ogg stream's audio

  std::span<const TagPlace> Places() const { return {places.data(), placeCount}; }
  bool Tagged() const { return placeCount > 0; }
  bool Keeps(TagPlace place) const;
};

extern const std::array<AudioFormat, 10> kAudioFormats;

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

// "ID3v2 TBPM", "Vorbis comment BPM", "acid chunk".
std::string_view TagPlaceName(TagPlace place);
// What goes in it: "ID3v2 TBPM and TKEY", "Vorbis comment BPM and INITIALKEY", "acid chunk
// (tempo, root note)".
std::string_view TagPlaceContents(TagPlace place);

}  // namespace loops
