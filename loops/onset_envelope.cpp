// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/onset_envelope.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "loops/block_frames.h"
#include "loops/listening_constants.h"

namespace loops {
namespace {

// Bands are summed this many at a time, each lane a band's own bins in order (each sum
// the very sum the band alone would have), the shorter bands' lanes padded with zeros:
// four sums in flight where one waited on the last (half the frame's time went there,
// perf on the benchmark's loops). Heard at 44.1 kHz, eight padded the 41 bands up to
// 16 kHz to 632 bins, four to 480, and took longer; at 22.05 kHz the two take the same time.
constexpr std::size_t kBandLanes = 4;

std::size_t WindowFor(int sampleRate) {
  const double samples = listening::kWindowSeconds * sampleRate;
  const int exponent = std::max(5, static_cast<int>(std::lround(std::log2(samples))));
  return std::size_t{1} << std::min(exponent, 16);
}

// log(1 + x) for x >= 0 within 5 units in the last place (4.5 at most over every float
// tried; the very same as the library's log1pf on 93 %), with no call and no branch, so
// that a frame's bands are taken four at a time (the call cost 7 % of listening; ours,
// perf on the benchmark's loops). The sum as 2^e * m with m
// within a factor of the square root of 2 from 1; log m from atanh's series in
// s = (m - 1) / (m + 1), |s| < 0.172, whose fifth term is under 2^-25 of the first; and
// x / (u - 1) puts back what rounding 1 + x lost (Goldberg, "What every computer scientist
// should know about floating-point arithmetic", 1991, theorem 4).
float Log1p(float x) {
  const float u = 1.0f + x;
  const auto bits = std::bit_cast<std::uint32_t>(u);
  // The mantissa as a float from 1 to 2, halved past the square root of 2: in bits, which
  // order as the floats do, so that nothing hangs on a branch.
  std::uint32_t mantissa = (bits & 0x007fffffu) | 0x3f800000u;
  const bool above = mantissa > std::bit_cast<std::uint32_t>(std::numbers::sqrt2_v<float>);
  mantissa -= above ? 0x00800000u : 0u;
  const auto e = static_cast<float>(static_cast<int>(bits >> 23) - 127 + (above ? 1 : 0));
  const float m = std::bit_cast<float>(mantissa);
  const float s = (m - 1.0f) / (m + 1.0f);
  const float s2 = s * s;
  const float series =
      2.0f * s * (1.0f + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7 + s2 * (1.0f / 9)))));
  // ln 2 in two parts, the first exact times any exponent a float has.
  constexpr float kLn2High = 0.693145751953125f;
  constexpr float kLn2Low = 1.42860682030941723212e-6f;
  const float logU = e * kLn2High + (e * kLn2Low + series);
  const bool tiny = u == 1.0f;
  const float ratio = x / (tiny ? 1.0f : u - 1.0f);
  return tiny ? x : logU * ratio;
}

}  // namespace

OnsetEnvelope::OnsetEnvelope(int sampleRate)
    : window_(WindowFor(sampleRate)),
      hop_(window_ / listening::kHopsPerWindow),
      framesPerSecond_(static_cast<double>(sampleRate) / static_cast<double>(hop_)),
      hann_(HannWindow(window_)),
      fft_(window_) {
  // Each bin goes to the band its centre frequency lies in; bands go up with the bins, so
  // each is a run of them. At the lowest frequencies a band can fall between two bins.
  int previousBand = -1;
  for (std::size_t bin = 1; bin <= window_ / 2; ++bin) {
    const double hz = static_cast<double>(bin) * sampleRate / static_cast<double>(window_);
    if (hz < listening::kLowestBandHz || hz >= listening::kHighestBandHz) {
      continue;
    }
    const int band =
        static_cast<int>(listening::kBandsPerOctave * std::log2(hz / listening::kLowestBandHz));
    if (band != previousBand) {
      bandStarts_.push_back(bin);
      previousBand = band;
    }
  }
  if (!bandStarts_.empty()) {
    // The end of the last band: the bin after the highest one inside the bands.
    std::size_t end = bandStarts_.back();
    while (end <= window_ / 2 &&
           static_cast<double>(end) * sampleRate / static_cast<double>(window_) <
               listening::kHighestBandHz) {
      ++end;
    }
    bandStarts_.push_back(end);
  }
  bands_.assign(bandStarts_.empty() ? 0 : bandStarts_.size() - 1, 0);
  reference_.assign(bands_.size(), 0);
  if (!bands_.empty()) {
    // The bins of kBandLanes bands side by side, row after row; a lane past its band's end
    // reads the zero after the bins.
    const std::size_t bins = bandStarts_.back() - bandStarts_.front();
    spectrum_.assign(bins + 1, 0.0f);
    const auto length = [&](std::size_t band) { return bandStarts_[band + 1] - bandStarts_[band]; };
    for (std::size_t first = 0; first < bands_.size(); first += kBandLanes) {
      const std::size_t end = std::min(first + kBandLanes, bands_.size());
      std::size_t rows = 0;
      for (std::size_t band = first; band < end; ++band) {
        rows = std::max(rows, length(band));
      }
      for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t band = first; band < first + kBandLanes; ++band) {
          const bool inside = band < end && row < length(band);
          laneBins_.push_back(static_cast<std::uint32_t>(
              inside ? bandStarts_[band] + row - bandStarts_.front() : bins));
        }
      }
      groupRows_.push_back(rows);
    }
  }
  // Frames are centred on their samples: the first one reaches half a window before the
  // start, which is silence.
  pending_.assign(window_ / 2, 0.0f);
}

void OnsetEnvelope::Add(std::span<const float> samples) {
  TakeFrames(pending_, samples, window_ + hop_, 2 * hop_,
             [this](const float* frames) { Frames(frames, true); });
}

void OnsetEnvelope::Finish() {
  // Frames centred up to the last sample: half a window of silence after it.
  const std::size_t samplesLeft = pending_.size() > window_ / 2 ? pending_.size() - window_ / 2 : 0;
  const std::size_t frames = (samplesLeft + hop_ - 1) / hop_;
  pending_.resize(pending_.size() + window_ + hop_, 0.0f);
  for (std::size_t frame = 0; frame < frames; frame += 2) {
    Frames(pending_.data() + frame * hop_, frame + 1 < frames);
  }
  pending_.clear();
}

void OnsetEnvelope::Frames(const float* samples, bool both) {
  if (bands_.empty()) {
    for (int frame = 0; frame < (both ? 2 : 1); ++frame) {
      strength_.push_back(0);
      breadth_.push_back(0);
    }
    return;
  }
  float* __restrict first = fft_.input(0);
  float* __restrict second = fft_.input(1);
  const float* next = samples + hop_;
  for (std::size_t i = 0; i < window_; ++i) {
    first[i] = samples[i] * hann_[i];
    second[i] = next[i] * hann_[i];
  }
  fft_.Magnitudes(bandStarts_.front(), bandStarts_.back() - 1);
  Frame(fft_.magnitudes(0));
  if (both) {
    Frame(fft_.magnitudes(1));
  }
}

void OnsetEnvelope::Frame(const float* magnitudes) {
  // Each band's mean magnitude, compressed.
  const std::size_t bands = bands_.size();
  const std::size_t bins = spectrum_.size() - 1;
  std::copy_n(magnitudes + bandStarts_.front(), bins, spectrum_.begin());
  const auto scale =
      static_cast<float>(listening::kCompression / (static_cast<double>(window_) / 4));
  const std::uint32_t* lane = laneBins_.data();
  for (std::size_t group = 0; group * kBandLanes < bands; ++group) {
    std::array<float, kBandLanes> sums{};
    for (std::size_t row = 0; row < groupRows_[group]; ++row, lane += kBandLanes) {
      for (std::size_t i = 0; i < kBandLanes; ++i) {
        sums[i] += spectrum_[lane[i]];
      }
    }
    for (std::size_t i = 0; i < kBandLanes && group * kBandLanes + i < bands; ++i) {
      const std::size_t band = group * kBandLanes + i;
      bands_[band] =
          scale * sums[i] / static_cast<float>(bandStarts_[band + 1] - bandStarts_[band]);
    }
  }
  for (float& band : bands_) {
    band = Log1p(band);
  }
  // The flux: how far each band rose above the greatest level it or a neighbour had over
  // the last frames (SuperFlux's maximum filter, over time as well as frequency).
  // The first frame is its own reference: what was before the file is unknown, and
  // taking it for silence made every file's start a hit far above its others. A hit on the
  // first sample still rises over the frames that take in more of it.
  const std::size_t rows = listening::kFluxMemoryFrames;
  if (recent_.empty()) {
    recent_.resize(rows * bands);
    for (std::size_t row = 0; row < rows; ++row) {
      std::copy(bands_.begin(), bands_.end(),
                recent_.begin() + static_cast<std::ptrdiff_t>(row * bands));
    }
  }
  // Row by row and with no branch, so that the bands are taken four at a time: levels
  // rise and fall at random from frame to frame, and a branch on them is mispredicted.
  float* reference = reference_.data();
  std::copy_n(recent_.begin(), bands, reference);
  for (std::size_t row = 1; row < rows; ++row) {
    const float* levels = recent_.data() + row * bands;
    for (std::size_t band = 0; band < bands; ++band) {
      reference[band] = std::max(reference[band], levels[band]);
    }
  }
  float flux = 0;
  float squares = 0;
  for (std::size_t band = 0; band < bands; ++band) {
    const float rise = bands_[band] - reference[band];
    const float positive = rise > 0 ? rise : 0.0f;
    flux += positive;
    squares += positive * positive;
  }
  // What later frames compare with, in place of the oldest row: each band's level and its
  // neighbours' greatest.
  float* row = recent_.data() + nextRow_ * bands;
  const float* level = bands_.data();
  row[0] = bands > 1 ? std::max(level[0], level[1]) : level[0];
  for (std::size_t band = 1; band + 1 < bands; ++band) {
    row[band] = std::max(std::max(level[band - 1], level[band]), level[band + 1]);
  }
  if (bands > 1) {
    row[bands - 1] = std::max(level[bands - 2], level[bands - 1]);
  }
  nextRow_ = (nextRow_ + 1) % rows;
  strength_.push_back(flux);
  breadth_.push_back(squares > 0 ? flux * flux / squares : 0.0f);
}

}  // namespace loops
