// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/key_finding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

#include "loops/block_frames.h"
#include "loops/listening_constants.h"

namespace loops {
namespace {

using namespace listening;

std::size_t KeyWindowFor(int sampleRate) {
  const double samples = kKeyWindowSeconds * sampleRate;
  const int exponent = std::clamp(static_cast<int>(std::lround(std::log2(samples))),
                                  kKeyWindowExponents.first, kKeyWindowExponents.second);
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
    : sampleRate_(sampleRate),
      window_(KeyWindowFor(sampleRate)),
      hann_(HannWindow(window_)),
      fft_(window_) {
  const std::size_t nyquist = window_ / 2;
  firstBin_ = std::clamp<std::size_t>(BinOf(kLowestKeyHz, window_, sampleRate), 2, nyquist - 1);
  endBin_ =
      std::clamp<std::size_t>(BinOf(kHighestKeyHz, window_, sampleRate), firstBin_, nyquist - 1);
  bassEndBin_ = std::clamp<std::size_t>(BinOf(kBassHz, window_, sampleRate), firstBin_, endBin_);
}

void KeyFinder::Add(std::span<const float> samples) {
  TakeFrames(pending_, samples, window_, window_ / kKeyHopsPerWindow,
             [this](const float* frame) { Frame(frame); });
}

void KeyFinder::Frame(const float* samples) {
  float* input = fft_.input();
  for (std::size_t i = 0; i < window_; ++i) {
    input[i] = samples[i] * hann_[i];
  }
  fft_.Magnitudes(firstBin_ - 1, endBin_);
  const float* magnitudes = fft_.magnitudes();
  float loudest = 0;
  for (std::size_t bin = firstBin_ - 1; bin <= endBin_; ++bin) {
    loudest = std::max(loudest, magnitudes[bin]);
  }
  FineChroma chroma{};
  FineChroma bass{};
  const auto floor = static_cast<float>(kKeyPeakShare) * loudest;
  for (std::size_t bin = firstBin_; bin < endBin_ && loudest > 0; ++bin) {
    const float m = magnitudes[bin];
    if (m < floor || m <= magnitudes[bin - 1] || m < magnitudes[bin + 1]) {
      continue;
    }
    // The partial's frequency between bins, from the parabola through the log magnitudes.
    const double a = std::log(static_cast<double>(magnitudes[bin - 1]) + kKeyLogFloor);
    const double b = std::log(static_cast<double>(m));
    const double c = std::log(static_cast<double>(magnitudes[bin + 1]) + kKeyLogFloor);
    const double curve = a - 2 * b + c;
    const double offset = curve < 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    const double hz =
        (static_cast<double>(bin) + offset) * sampleRate_ / static_cast<double>(window_);
    const double note = 69 + 12 * std::log2(hz / 440);
    // Every peak says how far off the semitones it lies, as an angle: notes of one tuning
    // agree, noise's peaks point every way.
    const double angle = 2 * std::numbers::pi * (note - std::round(note));
    tuning_ += static_cast<double>(m) * std::polar(1.0, angle);
    tuningWeight_ += static_cast<double>(m);
    peaks_.push_back({note, static_cast<double>(m)});
    const double inOctave = note - 12 * std::floor(note / 12);
    const auto fine = std::min<std::size_t>(
        chroma.size() - 1, static_cast<std::size_t>(inOctave * kKeyBinsPerSemitone));
    chroma[fine] += m;
    if (bin < bassEndBin_) {
      bass[fine] += m;
    }
  }
  WeighHarmonics();
  frames_.push_back(chroma);
  bassFrames_.push_back(bass);
}

void KeyFinder::WeighHarmonics() {
  // Peaks come in rising order: each is compared with those above it at each interval, and
  // only with those near it. A peak's near ones at an interval start no lower than the
  // peak below it had (the notes rise), so that each interval's start only moves up.
  const std::size_t count = peaks_.size();
  supported_.assign(count, 0);
  std::array<std::size_t, kKeyHarmonicIntervals.size()> nearFrom{};
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t which = 0; which < kKeyHarmonicIntervals.size(); ++which) {
      const double interval = kKeyHarmonicIntervals[which];
      std::size_t j = std::max(nearFrom[which], i + 1);
      while (j < count && peaks_[j].note - peaks_[i].note - interval < -kKeyHarmonicSlack) {
        ++j;
      }
      nearFrom[which] = j;
      for (; j < count; ++j) {
        const double off = peaks_[j].note - peaks_[i].note - interval;
        if (off > kKeyHarmonicSlack) {
          break;
        }
        if (std::abs(off) <= kKeyHarmonicSlack) {
          supported_[i] = supported_[j] = 1;
        }
      }
    }
  }
  for (std::size_t i = 0; i < peaks_.size(); ++i) {
    peakWeight_ += peaks_[i].magnitude;
    supportedWeight_ += supported_[i] != 0 ? peaks_[i].magnitude : 0.0;
  }
  peaks_.clear();
}

KeyFinder::Chroma KeyFinder::Fold(const FineChroma& fine, double offset) {
  Chroma chroma{};
  for (std::size_t bin = 0; bin < fine.size(); ++bin) {
    if (fine[bin] == 0) {
      continue;
    }
    // The bin's centre against the tuning's semitones: a peak between notes is noise, or a
    // partial out of tune.
    const double semitone = (static_cast<double>(bin) + 0.5) / kKeyBinsPerSemitone - offset;
    const double nearest = std::round(semitone);
    if (std::abs(semitone - nearest) > kKeyTuningSlack) {
      continue;
    }
    const auto pitch = static_cast<std::size_t>((static_cast<long>(nearest) % 12 + 12) % 12);
    chroma[pitch] += static_cast<double>(fine[bin]);
  }
  return chroma;
}

std::optional<HeardKey> KeyFinder::FindKey() const {
  // Too short to hear a key in: one chord, one hit.
  const double seconds =
      static_cast<double>(frames_.size()) * static_cast<double>(window_) / sampleRate_;
  if (seconds < kKeyFewestSeconds) {
    return std::nullopt;
  }
  // Peaks that keep to no one tuning: drums, noise, detuned voices. Where they keep to one,
  // its mean offset from A = 440 Hz's semitones is the tuning they are folded by.
  if (!(tuningWeight_ > 0) || std::abs(tuning_) / tuningWeight_ < kKeyLeastTuning) {
    return std::nullopt;
  }
  const double offset = std::arg(tuning_) / (2 * std::numbers::pi);
  // Partials that stand in no harmonic series' ratios: a bell, a cymbal, a drum's skin.
  if (!(supportedWeight_ >= kKeyLeastHarmonicSupport * peakWeight_)) {
    return std::nullopt;
  }
  // The opening counts more: loops tend to start on their tonic chord.
  const auto opening =
      static_cast<std::size_t>(std::ceil(kKeyOpeningShare * static_cast<double>(frames_.size())));
  Chroma chroma{};
  Chroma bass{};
  for (std::size_t frame = 0; frame < frames_.size(); ++frame) {
    const double weight = frame < opening ? kKeyOpeningWeight : 1.0;
    const Chroma all = Fold(frames_[frame], offset);
    const Chroma low = Fold(bassFrames_[frame], offset);
    for (std::size_t pitch = 0; pitch < 12; ++pitch) {
      chroma[pitch] += weight * all[pitch];
      bass[pitch] += weight * low[pitch];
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
  double secondScore = -2;
  double bestCorrelation = -1;
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (const Mode mode : {Mode::Major, Mode::Minor}) {
      const double correlation =
          Correlation(chroma, mode == Mode::Major ? kMajorProfile : kMinorProfile, tonic);
      const double tonicInBass =
          bassTotal > 0 ? bass[static_cast<std::size_t>(tonic)] / bassTotal : 0.0;
      const double score = correlation + kKeyBassWeight * tonicInBass;
      if (score > bestScore) {
        secondScore = bestScore;
        bestScore = score;
        bestCorrelation = correlation;
        best = Key{tonic, mode};
      } else if (score > secondScore) {
        secondScore = score;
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
  // Another key nearly as good: named, but doubtful.
  return HeardKey{best, bestScore - secondScore < kKeyDoubtfulLead};
}

}  // namespace loops
