// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How loud a sound is over its course, in short windows (loops/listening_constants.h has
// the why of each number), and what that course says: a one-shot decays and never attacks
// again; a loop sounds on to its end or attacks again. Fed with samples block by block, as
// the onset envelope is.
//
//   a kick, a crash ringing out            -> one-shot
//   a drum loop (hits again after a fall)  -> loop
//   a pad held to the cut                  -> loop, though it has a single onset
//   silence, DC                            -> one-shot: nothing sounds

#include <cstddef>
#include <span>
#include <vector>

namespace loops {

class LevelCourse {
 public:
  explicit LevelCourse(int sampleRate);

  // Mono samples, in order. Samples that are not finite count as silence.
  void Add(std::span<const float> samples);
  // Ends the input: the last, partial step counts if it holds any sample.
  void Finish();

  // Whether the sound is a one-shot: it decays with no attack after it, or it is too short
  // to be a loop and attacks no more than once.
  bool OneShot() const;

  // The level of each window in dB against full scale (a full-scale square wave is 0), at
  // most the floor below it; window i starts i steps into the sound.
  std::vector<double> Decibels() const;

 private:
  // Whether the level rises, after a fall, to near the loudest window's again.
  bool AttacksAgain(std::span<const double> decibels, double loudest) const;

  std::size_t stepSamples_;
  double secondsPerStep_;
  // Each step's sum and sum of squares: a window of two steps has its level with the mean
  // (DC, a slow drift) taken out.
  struct Step {
    double sum = 0;
    double squares = 0;
    std::size_t samples = 0;
  };
  std::vector<Step> steps_;
  Step current_;
};

}  // namespace loops
