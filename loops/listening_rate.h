// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rate a file's onsets and key are heard at (loops/listening_constants.h has why), and
// its mono samples brought to it block by block.

#include <cstddef>
#include <span>
#include <vector>

#include "loops/half_rate.h"
#include "loops/listening_constants.h"

namespace loops {

// The rate onsets and key are heard at, and the halvings that take the file's rate to it.
struct ListeningRate {
  int rate;
  int halvings;
};

inline ListeningRate ListeningRateFor(int fileRate) {
  ListeningRate listening{fileRate, 0};
  while (listening.rate % 2 == 0 && listening.rate / 2 >= listening::kLowestListeningRate) {
    listening.rate /= 2;
    ++listening.halvings;
  }
  return listening;
}

// The mono samples at the listening rate, block by block.
class ToListeningRate {
 public:
  explicit ToListeningRate(int halvings)
      : stages_(static_cast<std::size_t>(halvings)), out_(stages_.size()) {}

  std::span<const float> Add(std::span<const float> samples) {
    for (std::size_t stage = 0; stage < stages_.size(); ++stage) {
      out_[stage].clear();
      stages_[stage].Add(samples, out_[stage]);
      samples = out_[stage];
    }
    return samples;
  }

  // The samples the filters still hold, each stage's passed through those after it.
  std::span<const float> Finish() {
    std::span<const float> samples;
    for (std::size_t stage = 0; stage < stages_.size(); ++stage) {
      out_[stage].clear();
      stages_[stage].Add(samples, out_[stage]);
      stages_[stage].Finish(out_[stage]);
      samples = out_[stage];
    }
    return samples;
  }

 private:
  std::vector<HalfRate> stages_;
  std::vector<std::vector<float>> out_;
};

}  // namespace loops
