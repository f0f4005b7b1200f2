// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/testing/audio_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace loops::testing {
namespace {

// Maps each test format to a libsndfile container and encoding: the PCM and FLAC containers get
// 16-bit samples, and Ogg and MP3 get their own codecs.
int SndfileFormat(Format format) {
  switch (format) {
    case Format::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case Format::W64:
      return SF_FORMAT_W64 | SF_FORMAT_PCM_16;
    case Format::Aiff:
      return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    case Format::Caf:
      return SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    case Format::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case Format::OggVorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Format::OggOpus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Format::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  // Reached only by a value outside the enumerators.
  return 0;
}

// The deleter lets the unique_ptr close the file on every return, including the error return
// inside the write loop.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

// A sine advancing 0.05 radians per frame at a quarter of full scale; at 44100 Hz that is 0.05 ×
// 44100 / 2π, about 351 Hz.
float QuietTone(std::int64_t frame) {
  return 0.25f * static_cast<float>(std::sin(0.05 * static_cast<double>(frame)));
}

std::int64_t DrumLoop::Frames() const {
  // Beats at the tempo give seconds, the trim is added, and the result is scaled by the rate and
  // rounded: 8 beats at 120 with no trim at 44100 Hz is 4 s, or 176400 frames.
  return std::llround((beats * 60 / tempo + trimSeconds) * rate);
}

std::vector<float> DrumLoop::Samples() const {
  const double beat = 60 / tempo;
  // A trim negative enough to make Frames() below zero gives an empty sound instead of wrapping to
  // a huge size_t.
  const auto frames = static_cast<std::size_t>(std::max<std::int64_t>(0, Frames()));
  std::vector<float> sound(frames, 0.0f);
  // The fixed seed makes every call draw the same hi-hat noise.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1, 1);
  const auto hitFrames = static_cast<std::size_t>(0.12 * rate);
  // Each half-beat is a hit slot, and slots go on until one would start past the end, so a
  // positive trim adds hits after the last beat.
  for (int half = 0; half * beat / 2 * rate < static_cast<double>(frames); ++half) {
    const auto start = static_cast<std::size_t>(std::llround(half * beat / 2 * rate));
    const bool kick = half % 2 == 0;
    // Each hit lasts 0.12 s and is cut at the sound's end; the += mixes hits where a fast tempo
    // makes them overlap.
    for (std::size_t i = 0; i < hitFrames && start + i < frames; ++i) {
      const double t = static_cast<double>(i) / rate;
      // The kick's pitch falls from 150 Hz to 50 Hz as exp(-40t) decays.
      const double sample =
          kick ? 0.8 * std::exp(-t * 30) *
                     std::sin(2 * std::numbers::pi * (50 + 100 * std::exp(-t * 40)) * t)
               : 0.3 * std::exp(-t * 80) * noise(random);
      sound[start + i] += static_cast<float>(sample);
    }
  }
  return sound;
}

std::string WriteAudio(const std::filesystem::path& path, Format format, std::int64_t frames,
                       int rate, const Signal& signal) {
  return WriteChannels(path, format, frames, rate, {signal});
}

std::string WriteChannels(const std::filesystem::path& path, Format format, std::int64_t frames,
                          int rate, const std::vector<Signal>& channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(channels.size());
  info.format = SndfileFormat(format);
  const std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) {
    // With a null handle, sf_strerror reports why the last sf_open failed.
    return "cannot write " + path.string() + ": " + sf_strerror(nullptr);
  }
  constexpr std::int64_t kBlockFrames = 4096;
  // Interleaved: frame i of channel c sits at i × channels + c.
  std::vector<float> block(kBlockFrames * channels.size());
  for (std::int64_t done = 0; done < frames;) {
    const std::int64_t count = std::min(kBlockFrames, frames - done);
    for (std::int64_t i = 0; i < count; ++i) {
      for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        block[static_cast<std::size_t>(i) * channels.size() + channel] =
            channels[channel](done + i);
      }
    }
    // sf_writef_float counts frames, not samples, so it is compared with count.
    if (sf_writef_float(file.get(), block.data(), count) != count) {
      return "cannot write " + path.string() + ": " + sf_strerror(file.get());
    }
    done += count;
  }
  return {};
}

}  // namespace loops::testing
