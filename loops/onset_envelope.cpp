// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/onset_envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "loops/listening_constants.h"

namespace loops {
namespace {

std::size_t WindowFor(int sampleRate) {
  const double samples = listening::kWindowSeconds * sampleRate;
  const int exponent = std::max(5, static_cast<int>(std::lround(std::log2(samples))));
  return std::size_t{1} << std::min(exponent, 16);
}

}  // namespace

OnsetEnvelope::OnsetEnvelope(int sampleRate)
    : window_(WindowFor(sampleRate)),
      hop_(window_ / listening::kHopsPerWindow),
      framesPerSecond_(static_cast<double>(sampleRate) / static_cast<double>(hop_)),
      hann_(window_),
      fft_(window_) {
  for (std::size_t i = 0; i < window_; ++i) {
    hann_[i] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                static_cast<double>(window_)));
  }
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
    magnitudes_.resize(end - bandStarts_.front());
  }
  bands_.assign(bandStarts_.empty() ? 0 : bandStarts_.size() - 1, 0);
  // Frames are centred on their samples: the first one reaches half a window before the
  // start, which is silence.
  pending_.assign(window_ / 2, 0.0f);
}

void OnsetEnvelope::Add(std::span<const float> samples) {
  const std::size_t before = pending_.size();
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  float* appended = pending_.data() + before;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    appended[i] = std::isfinite(appended[i]) ? appended[i] : 0.0f;
  }
  std::size_t used = 0;
  while (pending_.size() - used >= window_) {
    Frame(pending_.data() + used);
    used += hop_;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void OnsetEnvelope::Finish() {
  // Frames centred up to the last sample: half a window of silence after it.
  const std::size_t samplesLeft = pending_.size() > window_ / 2 ? pending_.size() - window_ / 2 : 0;
  const std::size_t frames = (samplesLeft + hop_ - 1) / hop_;
  pending_.resize(pending_.size() + window_, 0.0f);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    Frame(pending_.data() + frame * hop_);
  }
  pending_.clear();
}

void OnsetEnvelope::Frame(const float* samples) {
  float* input = fft_.input();
  for (std::size_t i = 0; i < window_; ++i) {
    input[i] = samples[i] * hann_[i];
  }
  fft_.Run();
  if (bands_.empty()) {
    strength_.push_back(0);
    breadth_.push_back(0);
    return;
  }
  // Not std::abs: its hypot guards against overflow no FFT of samples can reach, and
  // cost a fifth of the whole analysis.
  const std::complex<float>* bins = fft_.output() + bandStarts_.front();
  for (std::size_t i = 0; i < magnitudes_.size(); ++i) {
    const float re = bins[i].real();
    const float im = bins[i].imag();
    magnitudes_[i] = std::sqrt(re * re + im * im);
  }
  // Each band's mean magnitude, compressed.
  const auto scale =
      static_cast<float>(listening::kCompression / (static_cast<double>(window_) / 4));
  for (std::size_t band = 0; band < bands_.size(); ++band) {
    const std::size_t first = bandStarts_[band] - bandStarts_.front();
    const std::size_t end = bandStarts_[band + 1] - bandStarts_.front();
    float sum = 0;
    for (std::size_t i = first; i < end; ++i) {
      sum += magnitudes_[i];
    }
    bands_[band] = std::log1p(scale * sum / static_cast<float>(end - first));
  }
  // The flux: how far each band rose above the greatest level it or a neighbour had over
  // the last frames (SuperFlux's maximum filter, over time as well as frequency).
  // The first frame is its own reference: what was before the file is unknown, and
  // taking it for silence made every file's start a hit far above its others. A hit on the
  // first sample still rises over the frames that take in more of it.
  const std::size_t bands = bands_.size();
  const std::size_t rows = listening::kFluxMemoryFrames;
  if (recent_.empty()) {
    recent_.resize(rows * bands);
    for (std::size_t row = 0; row < rows; ++row) {
      std::copy(bands_.begin(), bands_.end(),
                recent_.begin() + static_cast<std::ptrdiff_t>(row * bands));
    }
  }
  float flux = 0;
  float squares = 0;
  for (std::size_t band = 0; band < bands; ++band) {
    float reference = 0;
    for (std::size_t row = 0; row < rows; ++row) {
      reference = std::max(reference, recent_[row * bands + band]);
    }
    const float rise = bands_[band] - reference;
    flux += std::max(0.0f, rise);
    squares += rise > 0 ? rise * rise : 0.0f;
  }
  // What later frames compare with, in place of the oldest row: each band's level and its
  // neighbours' greatest.
  float* row = recent_.data() + nextRow_ * bands;
  for (std::size_t band = 0; band < bands; ++band) {
    float level = bands_[band];
    if (band > 0) {
      level = std::max(level, bands_[band - 1]);
    }
    if (band + 1 < bands) {
      level = std::max(level, bands_[band + 1]);
    }
    row[band] = level;
  }
  nextRow_ = (nextRow_ + 1) % rows;
  strength_.push_back(flux);
  breadth_.push_back(squares > 0 ? flux * flux / squares : 0.0f);
}

}  // namespace loops
