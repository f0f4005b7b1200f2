// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a loop file, read from memory through libsndfile's virtual I/O and the tags'
// own parsers: reading never crashes or hangs, and gives either a reading that holds
// together or a sentence. The same bytes as a file name and a tag go through the tempo
// readers, as tags through the ID3v2 and Vorbis comment parsers, and as a file being
// tagged through the chunk lister and the coded-audio comparison.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "core/tempo_form.h"
#include "loops/audio_formats.h"
#include "loops/beat_count.h"
#include "loops/loop_reading.h"
#include "loops/mpeg_gapless.h"
#include "loops/tag_blocks.h"
#include "tags/coded_audio.h"
#include "tags/riff_chunks.h"
#include "tags/tag_places.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Named with a tempo, the count comes from the name; without one, from listening.
  for (const std::string_view name : {"fuzz 120 BPM.wav", "fuzz.wav"}) {
    const loops::LoopResult result = loops::ReadLoopBytes(bytes, name, {});
    if (!result.reading) {
      Check(!result.error.empty() && result.error.back() == '.');
      continue;
    }
    const loops::LoopReading& reading = *result.reading;
    Check(reading.frames > 0 && reading.sampleRate > 0);
    Check(reading.seconds == static_cast<double>(reading.frames) / reading.sampleRate);
    if (reading.beatsFrom != loops::BeatsSource::None) {
      Check(reading.beats >= 1 && std::isfinite(reading.beats));
      Check(reading.tempo == core::ConvertBeats(reading.seconds, reading.beats));
    }
    Check(reading.listening.has_value());
    const loops::Listening& heard = *reading.listening;
    Check(heard.secondsHeard >= 0 && std::isfinite(heard.secondsHeard));
    Check(heard.gridTempo.has_value() == heard.onGrid.has_value());
    if (heard.gridTempo) {
      Check(*heard.gridTempo > 0 && std::isfinite(*heard.gridTempo) &&
            std::isfinite(*heard.trimMs));
    }
    // No count: a one-shot, or a loop no count fits; never both.
    Check(reading.beatsFrom != loops::BeatsSource::None || heard.oneShot || heard.noCountFits);
    Check(!(heard.oneShot && heard.noCountFits));
  }

  if (const auto tempo = loops::TempoInName(bytes)) {
    Check(loops::MusicalTempo(*tempo));
  }
  if (const auto tempo = loops::TempoInTag(bytes)) {
    Check(*tempo > 0);
  }
  // The tags' bytes, read without a tag library: never a crash, a hang or a frame past them.
  const loops::Id3Tag tag = loops::ParseId3Tag(bytes);
  for (const loops::Id3Frame& frame : tag.frames) {
    Check(frame.data.size() <= size);
    static_cast<void>(loops::Id3Text(frame));
  }
  const loops::VorbisComment comment = loops::ParseVorbisComment(bytes);
  Check(comment.vendor.size() <= size && comment.tail.size() <= size);
  for (const loops::AudioFormat& format : loops::kAudioFormats) {
    const loops::FileTags found = loops::FindFileTags(
        format.id,
        [&](std::int64_t offset, std::size_t count) {
          return offset < 0 || static_cast<std::size_t>(offset) >= size
                     ? std::string()
                     : std::string(bytes.substr(static_cast<std::size_t>(offset), count));
        },
        static_cast<std::int64_t>(size));
    static_cast<void>(loops::TempoTagText(found));
  }
  const int fd = memfd_create("fuzz", 0);
  if (fd >= 0 && write(fd, data, size) == static_cast<ssize_t>(size)) {
    const tags::ChunkListing listing = tags::ListChunks(fd, static_cast<std::int64_t>(size));
    Check(listing.file.has_value() != !listing.error.empty());
    if (listing.file) {
      for (const tags::Chunk& chunk : listing.file->chunks) {
        Check(chunk.DataOffset() + chunk.size <= static_cast<std::int64_t>(size));
        if (chunk.id == tags::kAcidId) {
          static_cast<void>(tags::ReadAcid(fd, chunk));
        }
      }
    }
    // A file compared with itself: never a crash or a hang, and the same where the
    // audio is whatever follows a tag that ends within the file.
    for (const loops::AudioFormat& format : loops::kAudioFormats) {
      const auto difference = tags::CompareCodedAudio(format, fd, fd);
      if (tags::TagsOf(format.id).check == tags::AudioCheck::MpegFrames &&
          loops::Id3v2Size(bytes) <= size) {
        Check(!difference);
      }
    }
  }
  if (fd >= 0) {
    close(fd);
  }
  static_cast<void>(loops::HasGaplessInfo(bytes));
  static_cast<void>(loops::Id3v2Size(bytes));
  return 0;
}
