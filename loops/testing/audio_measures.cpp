// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/testing/audio_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace loops::testing {
namespace {

// The first frame near `expected` (seconds) rising to a third of the loudest near it.
double Onset(const std::vector<float>& sound, double expected, int rate) {
  // The window runs from 20 ms before `expected` to 30 ms after, clamped to the sound: 960 and
  // 1440 samples at 48000 Hz. The first sample above a third of the window's peak is the onset; an
  // empty or silent window gives NaN.
  const auto size = static_cast<long>(sound.size());
  const long from = std::clamp(std::lround((expected - 0.02) * rate), 0L, size);
  const long to = std::clamp(std::lround((expected + 0.03) * rate), 0L, size);
  float loudest = 0;
  for (long i = from; i < to; ++i) {
    loudest = std::max(loudest, std::abs(sound[static_cast<std::size_t>(i)]));
  }
  for (long i = from; i < to && loudest > 0; ++i) {
    if (std::abs(sound[static_cast<std::size_t>(i)]) > loudest / 3) {
      return static_cast<double>(i) / rate;
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double Rms(const std::vector<float>& sound, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    sum += static_cast<double>(sound[i]) * static_cast<double>(sound[i]);
  }
  // The sum is kept in double; an empty range gives 0.
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

}  // namespace

std::vector<double> HitErrors(const std::vector<float>& source, const std::vector<float>& copy,
                              const std::vector<double>& hitsInSource, int sourceRate,
                              int copyRate) {
  // The copy's length over the source's, as durations: a 2 s source and a 2.1 s copy give 1.05, so
  // a hit at 1 s is looked for near 1.05 s in the copy.
  const double scale = (static_cast<double>(copy.size()) / copyRate) /
                       (static_cast<double>(source.size()) / sourceRate);
  std::vector<double> errors;
  for (const double hit : hitsInSource) {
    const double inSource = Onset(source, hit, sourceRate);
    const double inCopy = Onset(copy, hit * scale, copyRate);
    // A hit with no onset in either sound gives no error, so there may be fewer errors than hits;
    // each is in milliseconds.
    if (std::isfinite(inSource) && std::isfinite(inCopy)) {
      errors.push_back(std::abs(inCopy - inSource * scale) * 1000);
    }
  }
  return errors;
}

// The jump as the loop goes round from its last sample to its first; the loop must not be empty.
double WrapStep(const std::vector<float>& loop) {
  return std::abs(static_cast<double>(loop.front()) - static_cast<double>(loop.back()));
}

// 0 for fewer than two samples.
double LargestStep(const std::vector<float>& loop) {
  double largest = 0;
  for (std::size_t i = 1; i < loop.size(); ++i) {
    largest = std::max(largest,
                       std::abs(static_cast<double>(loop[i]) - static_cast<double>(loop[i - 1])));
  }
  return largest;
}

double EdgeLevel(const std::vector<float>& loop, int rate, double seconds) {
  // The edge is at most half the loop, so the two edges never overlap: 0.01 s at 48000 Hz is 480
  // samples.
  const auto edge = std::min(loop.size() / 2, static_cast<std::size_t>(seconds * rate));
  const double whole = Rms(loop, 0, loop.size());
  const double edges = std::min(Rms(loop, 0, edge), Rms(loop, loop.size() - edge, loop.size()));
  // The quieter edge's RMS over the whole loop's; a silent loop gives 1.0.
  return whole > 0 ? edges / whole : 1.0;
}

// The values come in by value, so the sort leaves the caller's vector as it was.
double Quantile(std::vector<double> values, double share) {
  if (values.empty()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::sort(values.begin(), values.end());
  // The index truncates: a share of 0.5 over 4 values gives index 1, the lower of the middle two.
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace loops::testing
