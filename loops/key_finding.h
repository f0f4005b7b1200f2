// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The key a loop is in, from its pitch classes: spectral peaks of a long-window STFT folded
// onto the twelve pitch classes of the tuning the loop is played in (a chromagram),
// compared with the 24 major and minor key profiles (loops/listening_constants.h has the
// why of each number). Fed with samples block by block, as the onset envelope is; its
// memory is one window, and for each frame the peaks' strength in tenths of a semitone,
// all and in the bass (240 numbers).
//
//   a loop of chords, a bass and a melody in A minor  -> A minor
//   the same played at A = 432 Hz                      -> A minor
//   chords that fit C major and A minor nearly alike   -> C major, doubtful
//   a drum loop, noise, silence, a bell, one short hit -> no key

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
  std::optional<HeardKey> FindKey() const;

 private:
  using Chroma = std::array<double, 12>;
  // A frame's peaks by where they fall in the octave, in tenths of a semitone from C of
  // A = 440 Hz tuning.
  using FineChroma = std::array<float, 120>;
  void Frame(const float* samples);
  // Weighs the frame's peaks: all, and those an octave, a fifth, an octave and a fifth or
  // two octaves from another, as partials of one harmonic series are.
  void WeighHarmonics();
  // The twelve pitch classes of a frame's peaks, each within the slack of its note in the
  // tuning `offset` semitones from A = 440 Hz.
  static Chroma Fold(const FineChroma& fine, double offset);

  int sampleRate_;
  std::size_t window_;
  std::span<const float> hann_;
  std::vector<float> pending_;
  std::size_t firstBin_ = 1;
  std::size_t endBin_ = 1;
  std::size_t bassEndBin_ = 1;
  RealFft fft_;
  // Each frame's peaks, all and in the bass, in order.
  std::vector<FineChroma> frames_;
  std::vector<FineChroma> bassFrames_;
  // The peaks' offsets from the semitones as angles, weighted and summed; and the weights.
  std::complex<double> tuning_;
  double tuningWeight_ = 0;
  // The frame's peaks, as notes of A = 440 Hz tuning (69 is its A), and the magnitude of
  // all peaks heard and of those with a harmonic partner.
  struct Peak {
    double note;
    double magnitude;
  };
  std::vector<Peak> peaks_;
  std::vector<unsigned char> supported_;  // whether each peak stands in a harmonic series
  double peakWeight_ = 0;
  double supportedWeight_ = 0;
};

}  // namespace loops
