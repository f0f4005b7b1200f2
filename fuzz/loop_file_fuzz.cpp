// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a loop file, read from memory through libsndfile's virtual I/O and TagLib:
// reading never crashes or hangs, and gives either a reading that holds together or a
// sentence. The same bytes as a file name and a tag go through the tempo readers, and as
// a file being tagged through the chunk lister and the coded-audio comparison.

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
#include "tags/coded_audio.h"
#include "tags/riff_chunks.h"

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
    Check(reading.beatsFrom != loops::BeatsSource::None || heard.oneShot);
  }

  if (const auto tempo = loops::TempoInName(bytes)) {
    Check(*tempo >= 1 && *tempo <= 999);
  }
  if (const auto tempo = loops::TempoInTag(bytes)) {
    Check(*tempo >= 1 && *tempo <= 999);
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
      if (format.check == loops::AudioCheck::MpegFrames && loops::Id3v2Size(bytes) <= size) {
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
