// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/key_finding.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

#include "loops/listening_constants.h"

namespace loops {
namespace {

using namespace listening;

std::size_t KeyWindowFor(int sampleRate) {
  const double samples = kKeyWindowSeconds * sampleRate;
  const int exponent = std::clamp(static_cast<int>(std::lround(std::log2(samples))), 10, 15);
  return std::size_t{1} << exponent;
}

std::size_t BinOf(double hz, std::size_t window, int sampleRate) {
  return static_cast<std::size_t>(std::ceil(hz * static_cast<double>(window) / sampleRate));
}

// Pearson's correlation of the chroma with the profile turned to `tonic`.
double Correlation(const std::array<double, 12>& chroma, const std::array<double, 12>& profile,
                   int tonic) {
  const double chromaMean = std::accumulate(chroma.begin(), chroma.end(), 0.0) / 12;
  const double profileMean = std::accumulate(profile.begin(), profile.end(), 0.0) / 12;
  double both = 0;
  double chromaSquares = 0;
  double profileSquares = 0;
  for (int pitch = 0; pitch < 12; ++pitch) {
    const double c = chroma[static_cast<std::size_t>(pitch)] - chromaMean;
    const double p = profile[static_cast<std::size_t>((pitch - tonic + 12) % 12)] - profileMean;
    both += c * p;
    chromaSquares += c * c;
    profileSquares += p * p;
  }
  return chromaSquares > 0 && profileSquares > 0 ? both / std::sqrt(chromaSquares * profileSquares)
                                                 : 0;
}

}  // namespace

KeyFinder::KeyFinder(int sampleRate)
    : sampleRate_(sampleRate), window_(KeyWindowFor(sampleRate)), hann_(window_), fft_(window_) {
  for (std::size_t i = 0; i < window_; ++i) {
    hann_[i] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                static_cast<double>(window_)));
  }
  const std::size_t nyquist = window_ / 2;
  firstBin_ = std::clamp<std::size_t>(BinOf(kLowestKeyHz, window_, sampleRate), 2, nyquist - 1);
  endBin_ =
      std::clamp<std::size_t>(BinOf(kHighestKeyHz, window_, sampleRate), firstBin_, nyquist - 1);
  bassEndBin_ = std::clamp<std::size_t>(BinOf(kBassHz, window_, sampleRate), firstBin_, endBin_);
  magnitudes_.resize(endBin_ + 1);
}

void KeyFinder::Add(std::span<const float> samples) {
  const std::size_t before = pending_.size();
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  for (std::size_t i = before; i < pending_.size(); ++i) {
    pending_[i] = std::isfinite(pending_[i]) ? pending_[i] : 0.0f;
  }
  const std::size_t hop = window_ / kKeyHopsPerWindow;
  std::size_t used = 0;
  while (pending_.size() - used >= window_) {
    Frame(pending_.data() + used);
    used += hop;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void KeyFinder::Frame(const float* samples) {
  float* input = fft_.input();
  for (std::size_t i = 0; i < window_; ++i) {
    input[i] = samples[i] * hann_[i];
  }
  fft_.Run();
  const std::complex<float>* bins = fft_.output();
  float loudest = 0;
  for (std::size_t bin = firstBin_ - 1; bin <= endBin_; ++bin) {
    const float re = bins[bin].real();
    const float im = bins[bin].imag();
    magnitudes_[bin] = std::sqrt(re * re + im * im);
    loudest = std::max(loudest, magnitudes_[bin]);
  }
  Chroma chroma{};
  Chroma bass{};
  const auto floor = static_cast<float>(kKeyPeakShare) * loudest;
  for (std::size_t bin = firstBin_; bin < endBin_ && loudest > 0; ++bin) {
    const float m = magnitudes_[bin];
    if (m < floor || m <= magnitudes_[bin - 1] || m < magnitudes_[bin + 1]) {
      continue;
    }
    // The partial's frequency between bins, from the parabola through the log magnitudes.
    const double a = std::log(static_cast<double>(magnitudes_[bin - 1]) + 1e-12);
    const double b = std::log(static_cast<double>(m));
    const double c = std::log(static_cast<double>(magnitudes_[bin + 1]) + 1e-12);
    const double curve = a - 2 * b + c;
    const double offset = curve < 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    const double hz =
        (static_cast<double>(bin) + offset) * sampleRate_ / static_cast<double>(window_);
    const double note = 69 + 12 * std::log2(hz / 440);
    const long nearest = std::lround(note);
    // Every peak says how far off the semitones it lies, as an angle: notes of one tuning
    // agree, noise's peaks point every way.
    const double angle = 2 * std::numbers::pi * (note - static_cast<double>(nearest));
    tuning_ += static_cast<double>(m) * std::polar(1.0, angle);
    tuningWeight_ += static_cast<double>(m);
    if (std::abs(note - static_cast<double>(nearest)) > kKeyTuningSlack) {
      continue;  // between notes: noise, or a partial out of tune
    }
    const auto pitch = static_cast<std::size_t>(((nearest % 12) + 12) % 12);
    chroma[pitch] += static_cast<double>(m);
    if (bin < bassEndBin_) {
      bass[pitch] += static_cast<double>(m);
    }
  }
  frames_.push_back(chroma);
  bassFrames_.push_back(bass);
}

std::optional<Key> KeyFinder::FindKey() const {
  // Peaks that keep to no one tuning: drums, noise, detuned voices.
  if (!(tuningWeight_ > 0) || std::abs(tuning_) / tuningWeight_ < kKeyLeastTuning) {
    return std::nullopt;
  }
  // The opening counts more: loops tend to start on their tonic chord.
  const auto opening =
      static_cast<std::size_t>(std::ceil(kKeyOpeningShare * static_cast<double>(frames_.size())));
  Chroma chroma{};
  Chroma bass{};
  for (std::size_t frame = 0; frame < frames_.size(); ++frame) {
    const double weight = frame < opening ? kKeyOpeningWeight : 1.0;
    for (std::size_t pitch = 0; pitch < 12; ++pitch) {
      chroma[pitch] += weight * frames_[frame][pitch];
      bass[pitch] += weight * bassFrames_[frame][pitch];
    }
  }
  const double total = std::accumulate(chroma.begin(), chroma.end(), 0.0);
  if (!(total > 0)) {
    return std::nullopt;
  }
  // A spread of pitch classes too even for any key.
  const double strongest = *std::max_element(chroma.begin(), chroma.end());
  if (strongest * 12 / total < kKeyLeastPeakedness) {
    return std::nullopt;
  }
  const double bassTotal = std::accumulate(bass.begin(), bass.end(), 0.0);
  Key best;
  double bestScore = -2;
  double bestCorrelation = -1;
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (const Mode mode : {Mode::Major, Mode::Minor}) {
      const double correlation =
          Correlation(chroma, mode == Mode::Major ? kMajorProfile : kMinorProfile, tonic);
      const double tonicInBass =
          bassTotal > 0 ? bass[static_cast<std::size_t>(tonic)] / bassTotal : 0.0;
      const double score = correlation + kKeyBassWeight * tonicInBass;
      if (score > bestScore) {
        bestScore = score;
        bestCorrelation = correlation;
        best = Key{tonic, mode};
      }
    }
  }
  if (bestCorrelation < kKeyLeastCorrelation) {
    return std::nullopt;
  }
  // The tonic triad must sound: without its third, the mode is a guess.
  const auto share = [&](int above) {
    return chroma[static_cast<std::size_t>((best.tonic + above) % 12)] / strongest;
  };
  const int third = best.mode == Mode::Minor ? 3 : 4;
  if (share(0) < kKeyTriadShare || share(third) < kKeyTriadShare || share(7) < kKeyTriadShare) {
    return std::nullopt;
  }
  return best;
}

}  // namespace loops
