// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The key a loop is in, from its pitch classes: spectral peaks of a long-window STFT folded
// onto the twelve pitch classes (a chromagram), compared with the 24 major and minor key
// profiles (loops/listening_constants.h has the why of each number). Fed with samples
// block by block, as the onset envelope is; its memory is one window and twelve numbers a
// frame.
//
//   a loop of chords, a bass and a melody in A minor  -> A minor
//   a drum loop, noise, silence                         -> no key

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "loops/fft.h"
#include "loops/musical_key.h"

namespace loops {

class KeyFinder {
 public:
  explicit KeyFinder(int sampleRate);

  // Mono samples, in order. Samples that are not finite count as silence.
  void Add(std::span<const float> samples);

  // The key, or nothing where the pitch classes name none clearly: too little pitch, too
  // flat a spread of it, or no profile that fits well.
  std::optional<Key> FindKey() const;

 private:
  using Chroma = std::array<double, 12>;
  void Frame(const float* samples);

  int sampleRate_;
  std::size_t window_;
  std::vector<float> hann_;
  std::vector<float> pending_;
  std::size_t firstBin_ = 1;
  std::size_t endBin_ = 1;
  std::size_t bassEndBin_ = 1;
  std::vector<float> magnitudes_;
  RealFft fft_;
  // Each frame's pitch classes, all and in the bass, in order.
  std::vector<Chroma> frames_;
  std::vector<Chroma> bassFrames_;
  // The peaks' offsets from the semitones as angles, weighted and summed; and the weights.
  std::complex<double> tuning_;
  double tuningWeight_ = 0;
};

}  // namespace loops
