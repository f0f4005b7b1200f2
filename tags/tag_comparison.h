// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a tagged copy holds the very same audio and every tag, chunk and picture of the
// file but what was written: for WAV and AIFF every chunk byte for byte, for the
// compressed formats their coded audio byte for byte (tags/coded_audio.h); and in every
// format the tags' own bytes, each ID3v2 frame and each Vorbis comment field but those
// written, as loops/tag_blocks.h reads them, not as a tag library takes them. Reads
// through pread; never throws.

#include <optional>
#include <string>

#include "loops/audio_formats.h"
#include "tags/tag_copying.h"

namespace tags {

// Nothing when they agree; else what differs.
std::optional<std::string> CompareCopy(const loops::AudioFormat& format, int fd, int copyFd,
                                       const TagWrites& writes);

}  // namespace tags
