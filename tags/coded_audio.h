// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether two compressed files hold the very same coded audio, byte for byte, whatever
// their tags: FLAC's frames, and its metadata blocks but the comment and the padding
// (its pictures among them); MP3's frames after its ID3v2 tag, and what follows them (ID3v1, APE);
// an Ogg stream's codec headers, and its pages after them, which may be numbered anew after a
// longer comment (their sequence numbers and checksums change), each compared by its
// position, flags, segments and body, and its new checksum checked. The same coded audio
// decodes to the same samples in any decoder, so this stands for decoding both and
// comparing, at a small part of the cost. Reads through pread; never throws.

#include <optional>
#include <string>

#include "loops/audio_formats.h"

namespace tags {

// Nothing when the audio is the same; else what differs. By the format's check: FLAC
// frames, MPEG frames or Ogg pages; a format without one is never the same.
std::optional<std::string> CompareCodedAudio(const loops::AudioFormat& format, int fd, int copyFd);

}  // namespace tags
