// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How strongly new sound starts, frame by frame: the spectral flux of a log-magnitude
// STFT in sixth-of-an-octave bands (loops/listening_constants.h has the why of each
// number). Fed with samples block by block, so that a long file never sits in memory.

#include <cstddef>
#include <cstdint>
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
  // The frames of `window_` samples from `samples` on and from a hop later, or the first
  // alone: frames go in pairs through one transform, the same pairs however the samples
  // come in blocks.
  void Frames(const float* samples, bool both);
  // The frame whose spectrum is `magnitudes`, by bin.
  void Frame(const float* magnitudes);

  std::size_t window_;
  std::size_t hop_;
  double framesPerSecond_;
  std::span<const float> hann_;
  // The bands that hold a bin, low to high: each the bins from one start to the next's.
  std::vector<std::size_t> bandStarts_;  // one more than the bands: the end of the last
  std::vector<float> pending_;           // samples not yet taken by a frame
  std::vector<float> bands_;
  // The bins of all bands from the first on, and a zero after them.
  std::vector<float> spectrum_;
  // Where each lane of a group of bands reads its next bin in spectrum_, row by row, and
  // each group's rows.
  std::vector<std::uint32_t> laneBins_;
  std::vector<std::size_t> groupRows_;
  // The levels of the last frames, one row a frame in turn, each a band's level and its
  // neighbours' greatest: what a new frame must rise above to count.
  std::vector<float> recent_;
  std::size_t nextRow_ = 0;
  std::vector<float> reference_;  // each band's greatest level in recent_
  RealFftPair fft_;
  std::vector<float> strength_;
  std::vector<float> breadth_;
};

}  // namespace loops
