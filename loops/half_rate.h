// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Audio at half its rate, for measures that need nothing above a quarter of the rate: a
// linear-phase halfband lowpass, then every other sample. Sample m out is the filtered
// sample 2m in, so that nothing heard moves in time. Fed block by block, as the decoder
// hands the samples over; the same samples out however the blocks fall.

#include <cstddef>
#include <span>
#include <vector>

namespace loops {

class HalfRate {
 public:
  HalfRate();

  // Appends to `out` the samples at half the rate that these complete. Samples that are
  // not finite count as silence.
  void Add(std::span<const float> samples, std::vector<float>& out);
  // Ends the input, which goes on as silence: appends the samples up to its last one.
  void Finish(std::vector<float>& out);

 private:
  // Filters `pending_` into as many samples as it holds, and drops what no later one needs.
  void Filter(std::vector<float>& out);
  // `count` samples out from the `first`th that pending_ holds.
  void FilterRun(std::size_t first, std::size_t count, float* __restrict out) const;

  // The input from the first sample the next one out reaches back to.
  std::vector<float> pending_;
  std::vector<float> even_;
  std::vector<float> odd_;
  std::size_t samplesIn_ = 0;
  std::size_t samplesOut_ = 0;
};

}  // namespace loops
