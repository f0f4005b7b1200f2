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
      bandOfBin_(window_ / 2 + 1, -1),
      fft_(window_) {
  for (std::size_t i = 0; i < window_; ++i) {
    hann_[i] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                static_cast<double>(window_)));
  }
  // Each bin goes to the band its centre frequency lies in.
  int bands = 0;
  for (std::size_t bin = 1; bin < bandOfBin_.size(); ++bin) {
    const double hz = static_cast<double>(bin) * sampleRate / static_cast<double>(window_);
    if (hz < listening::kLowestBandHz || hz >= listening::kHighestBandHz) {
      continue;
    }
    const int band =
        static_cast<int>(listening::kBandsPerOctave * std::log2(hz / listening::kLowestBandHz));
    bandOfBin_[bin] = band;
    bands = std::max(bands, band + 1);
  }
  binsInBand_.assign(static_cast<std::size_t>(bands), 0);
  for (const int band : bandOfBin_) {
    if (band >= 0) {
      ++binsInBand_[static_cast<std::size_t>(band)];
    }
  }
  bands_.assign(binsInBand_.size(), 0);
  // Frames are centred on their samples: the first one reaches half a window before the
  // start, which is silence.
  pending_.assign(window_ / 2, 0.0f);
}

void OnsetEnvelope::Add(std::span<const float> samples) {
  for (const float sample : samples) {
    pending_.push_back(std::isfinite(sample) ? sample : 0.0f);
  }
  std::size_t used = 0;
  while (pending_.size() - used >= window_) {
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(used), window_, fft_.input());
    Frame();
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
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(frame * hop_), window_,
                fft_.input());
    Frame();
  }
  pending_.clear();
}

void OnsetEnvelope::Frame() {
  float* input = fft_.input();
  for (std::size_t i = 0; i < window_; ++i) {
    input[i] *= hann_[i];
  }
  fft_.Run();
  std::fill(bands_.begin(), bands_.end(), 0.0f);
  const std::complex<float>* bins = fft_.output();
  for (std::size_t bin = 0; bin < bandOfBin_.size(); ++bin) {
    if (const int band = bandOfBin_[bin]; band >= 0) {
      bands_[static_cast<std::size_t>(band)] += std::abs(bins[bin]);
    }
  }
  // Compressed band magnitudes.
  const auto scale =
      static_cast<float>(listening::kCompression / (static_cast<double>(window_) / 4));
  for (std::size_t band = 0; band < bands_.size(); ++band) {
    bands_[band] =
        binsInBand_[band] > 0 ? std::log1p(scale * bands_[band] / binsInBand_[band]) : 0.0f;
  }
  // The flux: how far each band rose above the greatest level it or a neighbour had over
  // the last frames (SuperFlux's maximum filter, over time as well as frequency).
  // The first frame is its own reference: what was before the file is unknown, and
  // taking it for silence made every file's start a hit far above its others. A hit on the
  // first sample still rises over the frames that take in more of it.
  if (recent_.empty()) {
    recent_.assign(listening::kFluxMemoryFrames, bands_);
  }
  float flux = 0;
  for (std::size_t band = 0; band < bands_.size(); ++band) {
    float reference = 0;
    for (const std::vector<float>& past : recent_) {
      reference = std::max(reference, past[band]);
    }
    flux += std::max(0.0f, bands_[band] - reference);
  }
  // What later frames compare with: each band's level and its neighbours' greatest.
  std::vector<float> spread(bands_.size());
  for (std::size_t band = 0; band < bands_.size(); ++band) {
    spread[band] = bands_[band];
    if (band > 0) {
      spread[band] = std::max(spread[band], bands_[band - 1]);
    }
    if (band + 1 < bands_.size()) {
      spread[band] = std::max(spread[band], bands_[band + 1]);
    }
  }
  recent_.erase(recent_.begin());
  recent_.push_back(std::move(spread));
  strength_.push_back(flux);
}

}  // namespace loops
