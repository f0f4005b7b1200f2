// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/level_course.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "loops/finite_samples.h"
#include "loops/listening_constants.h"

namespace loops {

using namespace listening;

// Measures a sound's level course and judges from it whether the sound is a one-shot. Add cuts
// interleaved blocks into steps of stepFrames_ frames (441 at 44.1 kHz, at least 1), keeping each
// channel's sum and sum of squares; stereo goes through AddStereoSteps' four running parts, other
// counts through AddSteps, and CloseStep appends each finished step's channels to steps_. Finish
// must follow the last Add so that a partial step counts. Decibels turns each pair of neighbouring
// steps into a mean-removed power averaged over the channels, and OneShot reads that course
// through AttacksAgain.
LevelCourse::LevelCourse(int sampleRate, int channels)
    : stepFrames_(std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(kLevelStepSeconds * sampleRate)))),
      channels_(static_cast<std::size_t>(std::max(1, channels))),
      secondsPerStep_(static_cast<double>(stepFrames_) / sampleRate),
      current_(channels_) {}

void LevelCourse::Add(std::span<const float> frames) {
  // A trailing partial frame is left out.
  const std::size_t count = frames.size() / channels_;
  for (std::size_t frame = 0; frame < count;) {
    // Take only what fills the step being built, so a step never holds more than stepFrames_
    // frames, however the blocks fall.
    const std::size_t take = std::min(count - frame, stepFrames_ - currentFrames_);
    const float* samples = frames.data() + frame * channels_;
    if (channels_ == 2) {
      AddStereoSteps(samples, take);
    } else {
      AddSteps(samples, take);
    }
    frame += take;
    currentFrames_ += take;
    if (currentFrames_ == stepFrames_) {
      CloseStep();
    }
  }
}

void LevelCourse::CloseStep() {
  if (channels_ == 2) {
    for (std::size_t channel = 0; channel < 2; ++channel) {
      const auto part = [&](std::size_t k) { return stereoParts_[2 * k + channel]; };
      // Adding the parts in the fixed order (0+1)+(2+3) makes a step's total the same however the
      // blocks split it.
      current_[channel] = {
          (part(0).sum + part(1).sum) + (part(2).sum + part(3).sum),
          (part(0).squares + part(1).squares) + (part(2).squares + part(3).squares)};
    }
    // For stereo, current_ is set only from the parts here, so the parts must be cleared for the
    // next step.
    stereoParts_.fill(Sums{});
  }
  // steps_ grows by channels_ entries per step, channel 0 first.
  steps_.insert(steps_.end(), current_.begin(), current_.end());
  std::fill(current_.begin(), current_.end(), Sums{});
  currentFrames_ = 0;
}

void LevelCourse::AddSteps(const float* samples, std::size_t frames) {
  for (std::size_t channel = 0; channel < channels_; ++channel) {
    // The sums carry over between calls, so a step split across blocks keeps one running total.
    Sums sums = current_[channel];
    const float* sample = samples + channel;
    for (std::size_t i = 0; i < frames; ++i, sample += channels_) {
      const auto value = static_cast<double>(FiniteOrSilence(*sample));
      sums.sum += value;
      sums.squares += value * value;
    }
    current_[channel] = sums;
  }
}

void LevelCourse::AddStereoSteps(const float* samples, std::size_t frames) {
  // Both channels' sums (and squares) added at once, as one vector, into four parts in
  // turn: each addition waited on the last, and took a twentieth of listening (perf on
  // the benchmark's loops). The parts make each sum the same however the blocks fall.
  using Channels = double __attribute__((vector_size(2 * sizeof(double))));
  std::array<Channels, kStereoParts> sum{};
  std::array<Channels, kStereoParts> squares{};
  for (std::size_t k = 0; k < kStereoParts; ++k) {
    sum[k] = Channels{stereoParts_[2 * k].sum, stereoParts_[2 * k + 1].sum};
    squares[k] = Channels{stereoParts_[2 * k].squares, stereoParts_[2 * k + 1].squares};
  }
  const auto add = [&](std::size_t part, const float* frame) {
    const Channels value = {static_cast<double>(FiniteOrSilence(frame[0])),
                            static_cast<double>(FiniteOrSilence(frame[1]))};
    sum[part] += value;
    squares[part] += value * value;
  };
  std::size_t i = 0;
  // Frame k of the step goes to part k % 4 whatever the block boundaries: with 6 frames already in
  // the step, this block's first two frames go to parts 2 and 3, and then frames are added four at
  // a time from part 0.
  std::size_t part = currentFrames_ % kStereoParts;
  for (; i < frames && part != 0; ++i, part = (part + 1) % kStereoParts) {
    add(part, samples + 2 * i);
  }
  for (; i + kStereoParts <= frames; i += kStereoParts) {
    for (std::size_t k = 0; k < kStereoParts; ++k) {
      add(k, samples + 2 * (i + k));
    }
  }
  // A tail here always starts at part 0, since the loops above leave the step's position a
  // multiple of four.
  for (std::size_t k = 0; i < frames; ++i, ++k) {
    add(k, samples + 2 * i);
  }
  for (std::size_t k = 0; k < kStereoParts; ++k) {
    stereoParts_[2 * k] = {sum[k][0], squares[k][0]};
    stereoParts_[2 * k + 1] = {sum[k][1], squares[k][1]};
  }
}

void LevelCourse::Finish() {
  if (currentFrames_ > 0) {
    // A full last step leaves this at 0, and Decibels then counts it as stepFrames_.
    lastStepFrames_ = currentFrames_;
    CloseStep();
  }
}

std::vector<double> LevelCourse::Decibels() const {
  std::vector<double> decibels;
  const std::size_t steps = steps_.size() / channels_;
  if (steps == 0) {
    return decibels;
  }
  const auto framesIn = [&](std::size_t step) {
    return step + 1 == steps && lastStepFrames_ > 0 ? lastStepFrames_ : stepFrames_;
  };
  // Windows overlap: 5 steps give 4 windows, window i covering steps i and i+1. A single step
  // gives one window of that step alone.
  const std::size_t windows = steps > 1 ? steps - 1 : 1;
  decibels.reserve(windows);
  for (std::size_t i = 0; i < windows; ++i) {
    const bool two = i + 1 < steps;
    const auto n = static_cast<double>(framesIn(i) + (two ? framesIn(i + 1) : 0));
    double power = 0;
    for (std::size_t channel = 0; channel < channels_; ++channel) {
      Sums window = steps_[i * channels_ + channel];
      if (two) {
        window.sum += steps_[(i + 1) * channels_ + channel].sum;
        window.squares += steps_[(i + 1) * channels_ + channel].squares;
      }
      const double mean = window.sum / n;
      // The variance is E[x²] minus the squared mean, so DC is removed; rounding can make it
      // slightly negative, hence the clamp.
      power += std::max(0.0, window.squares / n - mean * mean);
    }
    power /= static_cast<double>(channels_);
    const double db = power > 0 ? 10 * std::log10(power) : kLevelFloorDb;
    decibels.push_back(std::max(db, kLevelFloorDb));
  }
  return decibels;
}

bool LevelCourse::AttacksAgain(std::span<const double> decibels, double loudest) const {
  // At 10 ms steps this is 10 windows.
  const auto riseSteps =
      static_cast<std::size_t>(std::lround(kAttackRiseSeconds / secondsPerStep_));
  // The loudest level before each window: what a dip is a fall from.
  double before = decibels.empty() ? 0 : decibels[0];
  // The running maximum includes the window itself.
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
    // This is the lowest window among the riseSteps windows before i, and always i - 1 where none
    // is lower.
    for (std::size_t k = i > riseSteps ? i - riseSteps : 0; k < i; ++k) {
      if (decibels[k] < decibels[dip]) {
        dip = k;
      }
    }
    // Both must hold: a rise of at least kAttackRiseDb from the dip, and a dip at least
    // kAttackAfterFallDb under the loudest window before it.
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
  // The length counts a partial last step as a full one.
  const double seconds = static_cast<double>(steps_.size() / channels_) * secondsPerStep_;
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
