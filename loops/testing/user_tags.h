// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a person's library holds beside the audio: a title, an artist, a comment and a cover
// picture, through each format's own tag (ID3v2.3 for MP3, WAV and AIFF, with an ID3v1 tag
// for MP3 and a LIST/INFO chunk and a chunk of no known kind, "tmlt", for WAV; Vorbis
// comments for FLAC and Ogg), written with TagLib.

#include <filesystem>
#include <string>

#include "loops/testing/audio_writer.h"

namespace loops::testing {

// Empty when done, else what went wrong.
std::string AddUserTags(const std::filesystem::path& path, Format format);

}  // namespace loops::testing
