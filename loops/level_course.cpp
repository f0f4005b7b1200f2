// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/level_course.h"

#include <algorithm>
#include <cmath>

#include "loops/listening_constants.h"

namespace loops {

using namespace listening;

LevelCourse::LevelCourse(int sampleRate)
    : stepSamples_(std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(kLevelStepSeconds * sampleRate)))),
      secondsPerStep_(static_cast<double>(stepSamples_) / sampleRate) {}

void LevelCourse::Add(std::span<const float> samples) {
  for (std::size_t i = 0; i < samples.size();) {
    const std::size_t take = std::min(samples.size() - i, stepSamples_ - current_.samples);
    for (const std::size_t end = i + take; i < end; ++i) {
      const double sample = std::isfinite(samples[i]) ? static_cast<double>(samples[i]) : 0.0;
      current_.sum += sample;
      current_.squares += sample * sample;
    }
    current_.samples += take;
    if (current_.samples == stepSamples_) {
      steps_.push_back(current_);
      current_ = {};
    }
  }
}

void LevelCourse::Finish() {
  if (current_.samples > 0) {
    steps_.push_back(current_);
    current_ = {};
  }
}

std::vector<double> LevelCourse::Decibels() const {
  std::vector<double> decibels;
  if (steps_.empty()) {
    return decibels;
  }
  const std::size_t windows = steps_.size() > 1 ? steps_.size() - 1 : 1;
  decibels.reserve(windows);
  for (std::size_t i = 0; i < windows; ++i) {
    Step window = steps_[i];
    if (i + 1 < steps_.size()) {
      window.sum += steps_[i + 1].sum;
      window.squares += steps_[i + 1].squares;
      window.samples += steps_[i + 1].samples;
    }
    const auto n = static_cast<double>(window.samples);
    const double mean = window.sum / n;
    const double power = std::max(0.0, window.squares / n - mean * mean);
    const double db = power > 0 ? 10 * std::log10(power) : kLevelFloorDb;
    decibels.push_back(std::max(db, kLevelFloorDb));
  }
  return decibels;
}

bool LevelCourse::AttacksAgain(std::span<const double> decibels, double loudest) const {
  const auto riseSteps =
      static_cast<std::size_t>(std::lround(kAttackRiseSeconds / secondsPerStep_));
  // The loudest level before each window: what a dip is a fall from.
  double before = decibels.empty() ? 0 : decibels[0];
  std::vector<double> loudestBefore(decibels.size());
  for (std::size_t i = 0; i < decibels.size(); ++i) {
    before = std::max(before, decibels[i]);
    loudestBefore[i] = before;
  }
  for (std::size_t i = 1; i < decibels.size(); ++i) {
    if (decibels[i] < loudest - kAttackNearLoudestDb) {
      continue;
    }
    // The lowest window in the rise time before this one.
    std::size_t dip = i - 1;
    for (std::size_t k = i > riseSteps ? i - riseSteps : 0; k < i; ++k) {
      if (decibels[k] < decibels[dip]) {
        dip = k;
      }
    }
    if (decibels[i] - decibels[dip] >= kAttackRiseDb &&
        loudestBefore[dip] - decibels[dip] >= kAttackAfterFallDb) {
      return true;
    }
  }
  return false;
}

bool LevelCourse::OneShot() const {
  const std::vector<double> decibels = Decibels();
  if (decibels.empty()) {
    return true;
  }
  const double loudest = *std::max_element(decibels.begin(), decibels.end());
  if (loudest < kSilenceDb) {
    return true;
  }
  if (AttacksAgain(decibels, loudest)) {
    return false;
  }
  const double seconds = static_cast<double>(steps_.size()) * secondsPerStep_;
  if (seconds < kShortestLoopSeconds) {
    return true;
  }
  // Still sounding near its loudest in its last part: held to the cut, as a loop is.
  const auto endStart =
      static_cast<std::ptrdiff_t>(static_cast<double>(decibels.size()) * (1 - kEndShare));
  const double loudestAtEnd = *std::max_element(decibels.begin() + endStart, decibels.end());
  return loudest - loudestAtEnd >= kDecayedEndDb;
}

}  // namespace loops
