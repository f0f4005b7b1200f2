// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/half_rate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "loops/finite_samples.h"
#include "loops/listening_constants.h"

namespace loops {
namespace {

using listening::kHalfbandPairs;

// The filter reaches this many samples either side of the one it is centred on.
constexpr std::size_t kReach = 2 * kHalfbandPairs - 1;
// Samples filtered side by side.
constexpr std::size_t kRun = 512;

// A halfband filter's every other tap is zero but the centre's, which is a half; the
// others, at odd distances 1, 3, 5... from it, are the ideal lowpass's at a quarter of
// the rate, sin(pi d / 2) / (pi d), under a Kaiser window (Kaiser, "Nonrecursive digital
// filter design using the I0-sinh window function", 1974), scaled so that a constant
// comes out as it went in.
std::array<float, kHalfbandPairs> Taps() {
  constexpr double kBeta = listening::kHalfbandKaiserBeta;
  const double span = static_cast<double>(kReach + 1);
  std::array<double, kHalfbandPairs> taps{};
  double sum = 0;
  for (std::size_t k = 0; k < kHalfbandPairs; ++k) {
    const auto distance = static_cast<double>(2 * k + 1);
    const double ratio = distance / span;
    const double window = std::cyl_bessel_i(0.0, kBeta * std::sqrt(1 - ratio * ratio)) /
                          std::cyl_bessel_i(0.0, kBeta);
    taps[k] = std::sin(std::numbers::pi * distance / 2) / (std::numbers::pi * distance) * window;
    sum += 2 * taps[k];
  }
  std::array<float, kHalfbandPairs> scaled{};
  for (std::size_t k = 0; k < kHalfbandPairs; ++k) {
    scaled[k] = static_cast<float>(taps[k] * 0.5 / sum);
  }
  return scaled;
}

const std::array<float, kHalfbandPairs> kTaps = Taps();

}  // namespace

// Before the first sample is silence.
HalfRate::HalfRate() : pending_(kReach, 0.0f) {}

void HalfRate::Add(std::span<const float> samples, std::vector<float>& out) {
  const std::size_t before = pending_.size();
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  if (!AllFinite(samples)) {
    for (std::size_t i = before; i < pending_.size(); ++i) {
      pending_[i] = FiniteOrSilence(pending_[i]);
    }
  }
  samplesIn_ += samples.size();
  Filter(out);
}

void HalfRate::Finish(std::vector<float>& out) {
  // Every input sample of an even index has one out: (n + 1) / 2 of n.
  const std::size_t due = (samplesIn_ + 1) / 2;
  pending_.resize(pending_.size() + kReach + 1, 0.0f);
  Filter(out);
  out.resize(out.size() - (samplesOut_ - due));
  pending_.assign(kReach, 0.0f);
  samplesIn_ = samplesOut_ = 0;
}

void HalfRate::FilterRun(std::size_t first, std::size_t count, float* __restrict out) const {
  // The sample a filtered one is centred on lies at an odd place in pending_ (kReach is
  // odd), every other tap it sums at an even one, so that each tap reads a run of samples
  // in order, many at a time.
  const float* centre = odd_.data() + first + (kHalfbandPairs - 1);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = 0.5f * centre[i];
  }
  for (std::size_t k = 0; k < kHalfbandPairs; ++k) {
    const float tap = kTaps[k];
    const float* before = even_.data() + first + (kHalfbandPairs - 1 - k);
    const float* after = even_.data() + first + (kHalfbandPairs + k);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] += tap * (before[i] + after[i]);
    }
  }
}

void HalfRate::Filter(std::vector<float>& out) {
  if (pending_.size() < 2 * kReach + 1) {
    return;
  }
  const std::size_t count = (pending_.size() - 2 * kReach - 1) / 2 + 1;
  // The input split by parity.
  even_.resize(count + kReach);
  odd_.resize(count + kHalfbandPairs - 1);
  for (std::size_t i = 0; i < even_.size(); ++i) {
    even_[i] = pending_[2 * i];
  }
  for (std::size_t i = 0; i < odd_.size(); ++i) {
    odd_[i] = pending_[2 * i + 1];
  }
  const std::size_t first = out.size();
  out.resize(first + count);
  float* filtered = out.data() + first;
  // A run at a time, whose sums stay in the first-level cache through all the taps.
  for (std::size_t m = 0; m < count; m += kRun) {
    FilterRun(m, std::min(kRun, count - m), filtered + m);
  }
  samplesOut_ += count;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 * count));
}

}  // namespace loops
