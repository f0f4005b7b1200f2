// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Audio files of every format the reader takes, written with libsndfile at a known frame
// count, mono or with a signal for each channel.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace loops::testing {

enum class Format { Wav, W64, Aiff, Caf, Flac, OggVorbis, OggOpus, Mp3 };

struct WrittenFormat {
  Format format;
  std::string_view extension;
  int defaultRate;  // Opus takes only a few rates; 48000 is its own
};

inline constexpr std::array<WrittenFormat, 8> kWrittenFormats = {{
    {Format::Wav, "wav", 44100},
    {Format::W64, "w64", 44100},
    {Format::Aiff, "aiff", 44100},
    {Format::Caf, "caf", 44100},
    {Format::Flac, "flac", 44100},
    {Format::OggVorbis, "ogg", 44100},
    {Format::OggOpus, "opus", 48000},
    {Format::Mp3, "mp3", 44100},
}};

// The sample at a frame, from -1 to 1.
using Signal = std::function<float(std::int64_t frame)>;

// A quiet tone, as good as any sound for reading lengths; a listener hears a one-shot.
float QuietTone(std::int64_t frame);

// Drum hits as a loop has them, at `rate`: a kick (a low, falling tone) on every beat and a
// hi-hat (a short burst of noise) on every off-beat, at `tempo`. Repeatable: the same
// arguments give the same samples.
struct DrumLoop {
  double tempo;
  int beats;
  double trimSeconds = 0;  // how much longer (or shorter) the file is than the beats
  int rate = 44100;

  std::int64_t Frames() const;
  // Every sample of it.
  std::vector<float> Samples() const;
};

// Writes `frames` frames of the signal; the error's sentence, or empty when written.
std::string WriteAudio(const std::filesystem::path& path, Format format, std::int64_t frames,
                       int rate, const Signal& signal = QuietTone);
// The same with one signal for each channel, in order.
std::string WriteChannels(const std::filesystem::path& path, Format format, std::int64_t frames,
                          int rate, const std::vector<Signal>& channels);

}  // namespace loops::testing
