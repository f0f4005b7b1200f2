// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/beat_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "loops/fft.h"
#include "loops/listening_constants.h"

namespace loops {
namespace {

using namespace listening;

// The log-normal prior on tempo.
double TempoPrior(double tempo) {
  const double octaves = std::log2(tempo / kPreferredTempo);
  return -(octaves * octaves) / (2 * kTempoSpreadOctaves * kTempoSpreadOctaves);
}

}  // namespace

BeatGrid::BeatGrid(std::span<const float> strength, std::span<const float> breadth,
                   double framesPerSecond, double seconds)
    : strength_(strength.begin(), strength.end()),
      breadth_(breadth.begin(), breadth.end()),
      framesPerSecond_(framesPerSecond),
      seconds_(seconds) {
  for (float& value : strength_) {
    if (!std::isfinite(value) || value < 0) {
      value = 0;
    }
  }
  total_ = std::accumulate(strength_.begin(), strength_.end(), 0.0);
  if (strength_.size() < 2 || !(total_ > 0)) {
    return;
  }
  std::size_t padded = 1;
  while (padded < strength_.size() * kSpectrumPadding) {
    padded *= 2;
  }
  paddedSize_ = padded;
  RealFft fft(padded);
  const auto mean = static_cast<float>(total_ / static_cast<double>(strength_.size()));
  float* input = fft.input();
  std::fill(input, input + padded, 0.0f);
  for (std::size_t i = 0; i < strength_.size(); ++i) {
    input[i] = strength_[i] - mean;
  }
  double energy = 0;
  for (std::size_t i = 0; i < strength_.size(); ++i) {
    energy += static_cast<double>(input[i]) * static_cast<double>(input[i]);
  }
  chance_ = std::sqrt(energy);
  onsets_ = FindOnsets();
  fft.Magnitudes(0, padded / 2);
  spectrum_.assign(fft.magnitudes(), fft.magnitudes() + padded / 2 + 1);
}

std::vector<std::size_t> BeatGrid::FindOnsets() const {
  // Strong onsets, each a peak that stands out from the envelope around it and comes at
  // least a separation after the last. The last window's frames are left out: a click
  // where the file was cut is no hit.
  std::vector<std::size_t> onsets;
  const std::size_t heard =
      strength_.size() > kHopsPerWindow ? strength_.size() - kHopsPerWindow : 0;
  const float peak = *std::max_element(strength_.begin(), strength_.end());
  const auto threshold = static_cast<float>(kOnsetShare * static_cast<double>(peak));
  const auto separation =
      static_cast<std::size_t>(std::ceil(kOnsetSeparationSeconds * framesPerSecond_));
  const auto context = static_cast<std::size_t>(kOnsetContextSeconds * framesPerSecond_);
  const auto standsOut = [&](std::size_t i) {
    const std::size_t first = i > context ? i - context : 0;
    const std::size_t end = std::min(strength_.size(), i + context + 1);
    const double around =
        std::accumulate(strength_.begin() + static_cast<std::ptrdiff_t>(first),
                        strength_.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
    return static_cast<double>(strength_[i]) * static_cast<double>(end - first) >=
           kOnsetContrast * around;
  };
  for (std::size_t i = 0; i < heard; ++i) {
    const bool isPeak = strength_[i] >= threshold && (i == 0 || strength_[i] >= strength_[i - 1]) &&
                        (i + 1 == strength_.size() || strength_[i] >= strength_[i + 1]);
    if (isPeak && (onsets.empty() || i - onsets.back() >= separation) && standsOut(i) &&
        breadth_[i] >= kOnsetBands) {
      onsets.push_back(i);
    }
  }
  return onsets;
}

bool BeatGrid::HitsSpread() const {
  return static_cast<int>(onsets_.size()) >= kFewestGridOnsets &&
         onsets_.back() >= strength_.size() / 2;
}

bool BeatGrid::BeatReturns(double tempo) const {
  const double period = framesPerSecond_ * 60 / tempo;
  const double slack = std::max(1.0, kTimingSlackSeconds * framesPerSecond_);
  // Of the pairs of hits half a beat apart or more, those a whole number of beats apart,
  // give or take a played hit's timing; by chance, that share of them would be.
  int pairs = 0;
  int returns = 0;
  for (std::size_t i = 0; i < onsets_.size(); ++i) {
    for (std::size_t j = i + 1; j < onsets_.size(); ++j) {
      const auto apart = static_cast<double>(onsets_[j] - onsets_[i]);
      if (apart < period / 2) {
        continue;
      }
      ++pairs;
      const double beats = std::round(apart / period);
      returns += std::abs(apart - beats * period) <= slack ? 1 : 0;
    }
  }
  const double chance = std::min(1.0, 2 * slack / period);
  return returns >= kFewestBeatReturns &&
         returns >= kBeatReturnsOverChance * chance * static_cast<double>(pairs);
}

bool BeatGrid::HitsFollow(double tempo, double clearly) const {
  return HitsSpread() && Score(tempo) * total_ >= clearly * chance_;
}

double BeatGrid::Score(double tempo) const {
  if (spectrum_.empty() || !(tempo > 0) || !std::isfinite(tempo)) {
    return 0;
  }
  // Multiples past the envelope's Nyquist frequency say nothing: a short file's fast
  // candidate may have none left.
  const double binsPerHz = static_cast<double>(paddedSize_) / framesPerSecond_;
  double sum = 0;
  int counted = 0;
  for (const int multiple : kBeatMultiples) {
    const double bin = multiple * tempo / 60 * binsPerHz;
    if (!(bin < static_cast<double>(spectrum_.size() - 1))) {
      break;
    }
    const auto low = static_cast<std::size_t>(bin);
    const double part = bin - static_cast<double>(low);
    sum += (1 - part) * static_cast<double>(spectrum_[low]) +
           part * static_cast<double>(spectrum_[low + 1]);
    ++counted;
  }
  return counted > 0 ? sum / counted / total_ : 0;
}

double BeatGrid::BestTempo(double tempo) const {
  const double low = tempo * (1 - kGridSearchSpan);
  const double step = tempo * kGridSearchStep;
  const int steps = static_cast<int>(std::lround(2 * kGridSearchSpan / kGridSearchStep));
  double best = tempo;
  double bestScore = Score(tempo);
  for (int i = 0; i <= steps; ++i) {
    const double candidate = low + i * step;
    if (const double score = Score(candidate); score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  // Golden-section refinement between the best step's neighbours.
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double a = best - step;
  double b = best + step;
  for (int i = 0; i < kRefinements; ++i) {
    const double c = b - golden * (b - a);
    const double d = a + golden * (b - a);
    if (Score(c) > Score(d)) {
      b = d;
    } else {
      a = c;
    }
  }
  const double refined = (a + b) / 2;
  return Score(refined) > bestScore ? refined : best;
}

double BeatGrid::HalfBeatRatio(double tempo) const {
  const double period = framesPerSecond_ * 60 / tempo;
  if (!(period >= 2) || strength_.empty()) {
    return 0;
  }
  // The strongest frame near each place: a hit may fall between frames, and a played one
  // a little early or late.
  const auto reach =
      std::max<std::ptrdiff_t>(1, std::lround(kTimingSlackSeconds * framesPerSecond_));
  const auto at = [&](double position) -> double {
    const auto i = static_cast<std::ptrdiff_t>(std::lround(position));
    const auto size = static_cast<std::ptrdiff_t>(strength_.size());
    float most = 0;
    for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, i - reach);
         k <= std::min(size - 1, i + reach); ++k) {
      most = std::max(most, strength_[static_cast<std::size_t>(k)]);
    }
    return static_cast<double>(most);
  };
  const auto meanFrom = [&](double phase) {
    double sum = 0;
    int count = 0;
    for (double position = phase; position < static_cast<double>(strength_.size());
         position += period) {
      sum += at(position);
      ++count;
    }
    return count > 0 ? sum / count : 0.0;
  };
  double bestBeats = 0;
  double bestPhase = 0;
  for (double phase = 0; phase < period; phase += 1) {
    if (const double beats = meanFrom(phase); beats > bestBeats) {
      bestBeats = beats;
      bestPhase = phase;
    }
  }
  if (!(bestBeats > 0)) {
    return 0;
  }
  return meanFrom(bestPhase + period / 2) / bestBeats;
}

double BeatGrid::StrongestTempo(TempoRange range) const {
  double best = range.min;
  double bestScore = -1;
  for (double tempo = range.min; tempo < range.max; tempo *= 1 + kGridSearchStep) {
    if (const double score = Score(tempo); score > bestScore) {
      best = tempo;
      bestScore = score;
    }
  }
  return best;
}

bool BeatGrid::CountFitsTempo(std::span<const Candidate> candidates, double tempo) {
  // Candidates' tempos are one tempo's octaves: where the tempo, moved by octaves, lies
  // within the search span of one.
  const double octaves = std::log2(tempo / candidates.front().tempo);
  const double within = octaves - std::floor(octaves);
  return within <= std::log2(1 + kGridSearchSpan) || within >= 1 + std::log2(1 - kGridSearchSpan);
}

HeardCount BeatGrid::HearCount(std::span<const Candidate> candidates, TempoRange listenedFor,
                               bool rangeChose) const {
  HeardCount heard;
  double best = -std::numeric_limits<double>::infinity();
  double second = best;
  double bestTempo = 0;
  for (const Candidate& candidate : candidates) {
    const double tempo = BestTempo(candidate.tempo);
    const double total =
        TempoPrior(tempo) + kHalfBeatWeight * std::min(HalfBeatRatio(tempo), kHalfBeatCeiling);
    if (total > best) {
      second = best;
      best = total;
      heard.beats = candidate.beats;
      bestTempo = tempo;
    } else if (total > second) {
      second = total;
    }
  }
  if (!heard.beats || rangeChose) {
    return heard;
  }
  // At the tempo the hits follow, the file may hold another count than this one: the
  // length is no whole count of its beats.
  const bool follow = HitsFollow(bestTempo);
  const bool contradicted = follow && std::abs(seconds_ * bestTempo / 60 - *heard.beats) >= 0.5;
  // Where the hits follow a clear grid that no candidate's search reaches (a loop of minutes
  // whose count is no power of two), no count fits.
  if ((!follow || contradicted) && HitsSpread()) {
    const double strongest = StrongestTempo(listenedFor);
    if (HitsFollow(strongest, kClearGridAnywhere) && !CountFitsTempo(candidates, strongest)) {
      return HeardCount{std::nullopt, false, true};
    }
  }
  // A count is a guess unless the hits follow its tempo clearly and give it back, its beat
  // comes back and no other count comes close.
  heard.ambiguous =
      !follow || contradicted || !BeatReturns(bestTempo) || best - second < kAmbiguousMargin;
  return heard;
}

GridFit BeatGrid::Fit(double beats, double exactTempo, std::int64_t frames, int sampleRate) const {
  GridFit fit;
  // A grid is its hits': they follow its tempo and its beat comes back among them.
  const double best = BestTempo(exactTempo);
  if (!HitsFollow(best) || !BeatReturns(best)) {
    return fit;
  }
  const double bestScore = Score(best);
  // Cut at a whole BPM: the length is within one frame of that tempo's.
  const double whole = std::round(exactTempo);
  const double wholeFrames = whole > 0 ? beats * 60 / whole * sampleRate : 0;
  const bool atWholeTempo = whole > 0 && std::abs(static_cast<double>(frames) - wholeFrames) <= 1;
  const double fall = 1 - Score(exactTempo) / bestScore;
  const bool off = fall >= (atWholeTempo ? kOffGridFallAtWholeTempo : kOffGridFall);
  fit.onGrid = !off;
  fit.tempo = off ? best : exactTempo;
  fit.trimMs = off ? (seconds_ - beats * 60 / best) * 1000 : 0.0;
  return fit;
}

}  // namespace loops
