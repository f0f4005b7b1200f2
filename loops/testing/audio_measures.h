// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests and the benchmarks measure of a loop's copy: where its hits start against
// where they should, and how it wraps from its last frame to its first.

#include <vector>

namespace loops::testing {

// How far (in milliseconds, each taken as it is) each hit of `copy` starts from
// `expected` (seconds into the copy): the first frame within 20 ms before to 30 ms after
// that rises to a third of the loudest there, against the same in `source` at
// `expectedInSource`, scaled by the copy's length over the source's. Hits not found in
// both are left out.
std::vector<double> HitErrors(const std::vector<float>& source, const std::vector<float>& copy,
                              const std::vector<double>& hitsInSource, int sourceRate,
                              int copyRate);

// The step from the last frame to the first, as a loop plays it, and the largest step
// between two frames inside it.
double WrapStep(const std::vector<float>& loop);
double LargestStep(const std::vector<float>& loop);

// The level (RMS) of the first and the last `seconds` against the whole's: near 1 where
// the edges are not faded.
double EdgeLevel(const std::vector<float>& loop, int rate, double seconds);

// The value at `share` (0 to 1) of the values sorted.
double Quantile(std::vector<double> values, double share);

}  // namespace loops::testing
