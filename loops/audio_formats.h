// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The formats of loop files that are read, in one table: what a person calls each, the
// extensions a folder's files are picked by, and the first bytes that tell it. Only
// these go to libsndfile: what else it reads (a score of old formats) is no loop file.
// Pure; no state.

#include <array>
#include <string>
#include <string_view>

namespace loops {

struct AudioFormat {
  std::string_view name;                       // as the documents and errors name it
  std::array<std::string_view, 4> extensions;  // lower case; unused ones empty
  bool (*startsWith)(std::string_view head);   // the file's first 12 bytes, or fewer
};

extern const std::array<AudioFormat, 7> kAudioFormats;

// The format whose first bytes these are, or nothing.
const AudioFormat* FormatOfHead(std::string_view head);

// Whether a name ends in one of the formats' extensions, in any case; how a folder's
// files are picked:
//   HasAudioExtension("Kick.WAV")    -> true
//   HasAudioExtension("notes.txt")   -> false
//   HasAudioExtension("dir.wav/x")   -> false
bool HasAudioExtension(std::string_view name);

// The names in a sentence: "WAV, W64, AIFF, CAF, FLAC, Ogg or MP3".
std::string FormatNames(std::string_view lastJoin);

}  // namespace loops
