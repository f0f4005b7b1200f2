// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How strongly new sound starts, frame by frame: the spectral flux of a log-magnitude
// STFT in sixth-of-an-octave bands (loops/listening_constants.h has the why of each
// number). Fed with samples block by block, so that a long file never sits in memory.

#include <cstddef>
#include <span>
#include <vector>

#include "loops/fft.h"

namespace loops {

class OnsetEnvelope {
 public:
  explicit OnsetEnvelope(int sampleRate);

  // Mono samples, in order. Samples that are not finite count as silence.
  void Add(std::span<const float> samples);
  // Ends the input: the frames that reach past the last sample are computed.
  void Finish();

  // One strength per frame, not negative; frame t is centred on sample t * hop().
  const std::vector<float>& strength() const { return strength_; }
  // How many bands rise sharply in each frame: a hit's onset raises many at once, a
  // partial's beating one.
  const std::vector<float>& breadth() const { return breadth_; }
  double framesPerSecond() const { return framesPerSecond_; }
  std::size_t hop() const { return hop_; }

 private:
  // The frame of `window_` samples from `samples` on.
  void Frame(const float* samples);

  std::size_t window_;
  std::size_t hop_;
  double framesPerSecond_;
  std::vector<float> hann_;
  // The bands that hold a bin, low to high: each the bins from one start to the next's.
  std::vector<std::size_t> bandStarts_;  // one more than the bands: the end of the last
  std::vector<float> magnitudes_;        // of the bins from the first band's on
  std::vector<float> pending_;           // samples not yet taken by a frame
  std::vector<float> bands_;
  // The levels of the last frames, one row a frame in turn, each a band's level and its
  // neighbours' greatest: what a new frame must rise above to count.
  std::vector<float> recent_;
  std::size_t nextRow_ = 0;
  RealFft fft_;
  std::vector<float> strength_;
  std::vector<float> breadth_;
};

}  // namespace loops
