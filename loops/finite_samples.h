// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What listening makes of a sample that is not a number or is infinite (a damaged float
// file): silence.

#include <bit>
#include <cstdint>

namespace loops {

// The sample, or 0 where it is not finite: a mask on its bits, so that a loop over samples
// has no branch in it and takes them four at a time.
inline float FiniteOrSilence(float sample) {
  const auto bits = std::bit_cast<std::uint32_t>(sample);
  constexpr std::uint32_t kExponent = 0x7f800000u;  // all ones: infinite or not a number
  const std::uint32_t keep = (bits & kExponent) != kExponent ? 0xffffffffu : 0u;
  return std::bit_cast<float>(bits & keep);
}

}  // namespace loops
