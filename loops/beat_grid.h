// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an onset envelope says of a loop: whether it is one at all, how many beats it
// holds, the tempo its hits follow, and whether the file is cut on that grid
// (loops/listening_constants.h has the why of each number). Never throws; a silent,
// empty or one-frame envelope gives a one-shot with no grid.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace loops {

struct HeardCount {
  std::optional<int> beats;  // nothing when no candidate fits
  bool ambiguous = false;    // the next best count was nearly as likely
};

struct GridFit {
  std::optional<double> tempo;   // the tempo the hits follow; nothing without a clear rhythm
  std::optional<bool> onGrid;    // whether the file's own length fits that grid
  std::optional<double> trimMs;  // how much longer (+) or shorter than the beats at it
};

class BeatGrid {
 public:
  // `strength` at `framesPerSecond`, of a file `seconds` long.
  BeatGrid(std::span<const float> strength, double framesPerSecond, double seconds);

  // A single hit, or a sound whose hits follow no grid at any of `candidates` (counts
  // whose exact tempo the caller allows); a file too short for any count's tempo too.
  bool OneShot(std::span<const int> candidates) const;

  // The count among `candidates` of a file that is no one-shot; nothing without candidates.
  HeardCount HearCount(std::span<const int> candidates) const;

  // The grid at `beats` beats over the file's length; `exactTempo` is what the length
  // gives (the calculator's), `frames` at `sampleRate` the length itself.
  GridFit Fit(double beats, double exactTempo, std::int64_t frames, int sampleRate) const;

 private:
  // How strongly the hits follow `tempo`: the envelope's spectrum at its beat multiples
  // over the envelope's total, about 1 for clicks exactly on every beat.
  double Score(double tempo) const;
  // The best-scoring tempo within the search span around `tempo`.
  double BestTempo(double tempo) const;
  // Mean strength at the half-beats over that at the beats, at the beats' best phase.
  double HalfBeatRatio(double tempo) const;
  // Whether strong onsets come again in the second half of the file.
  bool HitsRecur() const;

  std::vector<float> strength_;
  double framesPerSecond_;
  double seconds_;
  double total_ = 0;
  std::size_t paddedSize_ = 0;
  std::vector<float> spectrum_;  // magnitudes of the zero-padded, mean-removed envelope
};

}  // namespace loops
