// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an onset envelope says of a loop: how many beats it holds, the tempo its hits
// follow, and whether the file is cut on that grid (loops/listening_constants.h has the
// why of each number). Never throws; a silent, empty or one-frame envelope gives no grid.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loops/beat_count.h"
#include "loops/listening_constants.h"

namespace loops {

struct GridFit {
  std::optional<double> tempo;   // the tempo the hits follow; nothing without a clear rhythm
  std::optional<bool> onGrid;    // whether the file's own length fits that grid
  std::optional<double> trimMs;  // how much longer (+) or shorter than the beats at it
};

class BeatGrid {
 public:
  // `strength` at `framesPerSecond`, of a file `seconds` long.
  BeatGrid(std::span<const float> strength, std::span<const float> breadth, double framesPerSecond,
           double seconds);

  // The count among `candidates` (counts whose exact tempo the caller allows, within
  // `listenedFor`) of a file that is no one-shot; nothing without candidates. No count fits
  // where the hits follow a clear grid in that range that no candidate's tempo reaches. A
  // guess, ambiguous, where the hits follow no clear grid at the count's tempo, or one at
  // which the file's length holds another count, where its beat is not heard to come back,
  // or where another count is nearly as likely; `rangeChose`: the caller's range left this
  // one count, which it then stands for.
  HeardCount HearCount(std::span<const Candidate> candidates, TempoRange listenedFor,
                       bool rangeChose) const;

  // The grid at `beats` beats over the file's length; `exactTempo` is what the length
  // gives (the calculator's), `frames` at `sampleRate` the length itself. Nothing where
  // the hits follow no clear grid near that tempo, or there are too few hits.
  GridFit Fit(double beats, double exactTempo, std::int64_t frames, int sampleRate) const;

 private:
  // How strongly the hits follow `tempo`: the envelope's spectrum at its beat multiples
  // over the envelope's total, about 1 for clicks exactly on every beat.
  double Score(double tempo) const;
  // The best-scoring tempo within the search span around `tempo`.
  double BestTempo(double tempo) const;
  // The best-scoring tempo in the range, to a search step.
  double StrongestTempo(TempoRange range) const;
  // Whether a candidate's search reaches `tempo`, or an octave of it.
  static bool CountFitsTempo(std::span<const Candidate> candidates, double tempo);
  // Mean strength at the half-beats over that at the beats, at the beats' best phase.
  double HalfBeatRatio(double tempo) const;
  // The frames of the hits: peaks of the envelope that stand out from it and raise many
  // bands at once, a separation apart.
  std::vector<std::size_t> FindOnsets() const;
  // Whether there are enough strong onsets, some in the second half, to follow a grid.
  bool HitsSpread() const;
  // Whether the hits follow `tempo` clearly better than chance: `clearly` times it.
  bool HitsFollow(double tempo, double clearly = listening::kClearGrid) const;
  // Whether hits lie whole beats of `tempo` apart often enough that the beat is heard to
  // come back.
  bool BeatReturns(double tempo) const;

  std::vector<float> strength_;
  std::vector<float> breadth_;
  double framesPerSecond_;
  double seconds_;
  double total_ = 0;
  double chance_ = 0;  // the spectrum's root-mean-square: a shuffled envelope's score
  std::vector<std::size_t> onsets_;
  std::size_t paddedSize_ = 0;
  std::vector<float> spectrum_;  // magnitudes of the zero-padded, mean-removed envelope
};

}  // namespace loops
