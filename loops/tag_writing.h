// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loop's tempo in its file's tags: what the file carries now, and a tagged copy of it.
// Where each format keeps a tempo:
//   MP3         ID3v2 TBPM, a whole number (the tag's own version; v2.4 for a new tag)
//   FLAC, Ogg   the Vorbis comment BPM, with three decimals (Vorbis and Opus streams)
//   WAV         an acid chunk before the audio (beats and tempo) and an ID3 chunk's TBPM
//   AIFF        an ID3 chunk's TBPM
// Nothing here replaces a file: WriteTaggedCopy fills a new file that the caller verifies
// with CompareCopy and then puts in place. Never throws; failures come back as sentences.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loops {

enum class TagFormat { Mp3, Flac, OggVorbis, OggOpus, Wav, Aiff };
enum class TagPlace { Id3, Vorbis, Acid };

// "ID3v2 TBPM", "Vorbis comment BPM", "acid chunk".
std::string TagPlaceName(TagPlace place);

struct TaggableFile {
  std::optional<TagFormat> format;
  std::string error;  // when there is none: "Tags are not written into CAF files."
};

// The format by the file's first bytes, where it is one that tags are written into.
TaggableFile TaggableFormatOf(int fd);

// The places the format keeps a tempo in: WAV has two, the others one.
std::vector<TagPlace> TempoPlaces(TagFormat format);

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
TempoTags ReadTempoTags(TagFormat format, const std::string& path, int fd, double seconds);

// The text a place gets for the tempo:
//   TempoText(Id3, 127.5)      -> "128"     // whole, half up
//   TempoText(Vorbis, 127.5)   -> "127.500"
//   TempoText(Acid, 127.5)     -> "127.5"   // a 32-bit float; shortest digits
std::string TempoText(TagPlace place, double tempo);

// Why the place cannot carry the loop's count through the tempo, or nothing when it can:
// read back, its tempo must give the very same count. For example a whole-number TBPM of a
// loop so long that rounding the tempo changes the count, or 4.5 beats in an acid chunk.
std::optional<std::string> CannotCarry(TagPlace place, double seconds, double beats, double tempo);

// Copies the file open as `fd` (`size` bytes) into the empty file `copyFd` at
// `copyPath`, with the tempo (and for an acid chunk the beats) in each of `places`, each
// replacing what that place held; every other byte, chunk and tag as it was. The copy is
// not flushed. An empty string when done.
std::string WriteTaggedCopy(TagFormat format, int fd, std::int64_t size,
                            const std::string& copyPath, int copyFd,
                            const std::vector<TagPlace>& places, double beats, double tempo);

// Whether the copy holds the very same audio and every tag, chunk and picture of the
// file but the tempo's places: for WAV and AIFF every chunk byte for byte, for the
// compressed formats their coded audio byte for byte (loops/coded_audio.h). Nothing when
// they agree; else what differs.
std::optional<std::string> CompareCopy(TagFormat format, const std::string& path, int fd,
                                       const std::string& copyPath, int copyFd,
                                       const std::vector<TagPlace>& places);

}  // namespace loops
