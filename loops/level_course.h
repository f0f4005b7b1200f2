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
//   stereo whose channels cancel in a mix  -> as loud as either channel

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace loops {

class LevelCourse {
 public:
  // The level is each channel's power, averaged over the channels: what the listener hears,
  // whatever a mix of the channels would cancel.
  LevelCourse(int sampleRate, int channels);

  // Frames of interleaved samples, in order. Samples that are not finite count as silence.
  void Add(std::span<const float> frames);
  // Ends the input: the last, partial step counts if it holds any sample.
  void Finish();

  // Whether the sound is a one-shot: it decays with no attack after it, or it is too short
  // to be a loop and attacks no more than once.
  bool OneShot() const;

  // The level of each window in dB against full scale (a full-scale square wave is 0), at
  // most the floor below it; window i starts i steps into the sound.
  std::vector<double> Decibels() const;

 private:
  // Adds `frames` frames of interleaved samples to the step being filled; stereo, the
  // common case, with its count known.
  void AddSteps(const float* samples, std::size_t frames);
  void AddStereoSteps(const float* samples, std::size_t frames);
  // Ends the step being filled: its sums go to steps_.
  void CloseStep();
  // Whether the level rises, after a fall, to near the loudest window's again.
  bool AttacksAgain(std::span<const double> decibels, double loudest) const;

  std::size_t stepFrames_;
  std::size_t channels_;
  double secondsPerStep_;
  // Each step's sum and sum of squares in each channel: a window of two steps has its
  // level with each channel's mean (DC, a slow drift) taken out.
  struct Sums {
    double sum = 0;
    double squares = 0;
  };
  std::vector<Sums> steps_;    // a step's channels in turn
  std::vector<Sums> current_;  // the step being filled
  // A stereo step's sums in four running parts, the step's frame k in part k % 4, both
  // channels side by side; added up in one order when the step ends.
  static constexpr std::size_t kStereoParts = 4;
  std::array<Sums, 2 * kStereoParts> stereoParts_{};
  std::size_t currentFrames_ = 0;
  std::size_t lastStepFrames_ = 0;  // the last step's frames, where Finish cut it short
};

}  // namespace loops
