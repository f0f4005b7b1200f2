// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frames over samples that come block by block, as a decoder hands them over: the same
// frames, to the sample, however the blocks fall.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "loops/finite_samples.h"

namespace loops {

// Hands `take` each frame of `reach` samples, one every `step`, that these samples
// complete: a pointer to its first sample. `pending` holds the samples before these not yet
// passed by a frame (the next frame starts at its first), and is left holding those after.
// Samples that are not finite are silence.
template <typename Take>
void TakeFrames(std::vector<float>& pending, std::span<const float> samples, std::size_t reach,
                std::size_t step, Take take) {
  if (!AllFinite(samples)) {
    // Cleaned in a copy, and every frame from the copy.
    const std::size_t before = pending.size();
    pending.insert(pending.end(), samples.begin(), samples.end());
    for (std::size_t i = before; i < pending.size(); ++i) {
      pending[i] = FiniteOrSilence(pending[i]);
    }
    std::size_t used = 0;
    while (pending.size() - used >= reach) {
      take(pending.data() + used);
      used += step;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    return;
  }
  // The frames that start in the samples kept from before take the start of these; the
  // others read these where they lie, and only what later frames need of them is kept.
  // Copying every block cost a twentieth of listening (perf on the benchmark's loops).
  const std::size_t kept = pending.size();
  pending.insert(pending.end(), samples.begin(),
                 samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), reach)));
  std::size_t start = 0;
  while (start < kept && start + reach <= pending.size()) {
    take(pending.data() + start);
    start += step;
  }
  if (start < kept) {
    // Too few samples for the next frame yet: all of them are kept.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
    return;
  }
  std::size_t from = start - kept;
  while (from + reach <= samples.size()) {
    take(samples.data() + from);
    from += step;
  }
  pending.assign(samples.begin() + static_cast<std::ptrdiff_t>(std::min(from, samples.size())),
                 samples.end());
}

}  // namespace loops
