// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What listening makes of a sample that is not a number or is infinite (a damaged float
// file): silence.

#include <bit>
#include <cstdint>
#include <span>

namespace loops {

// A float's exponent bits, all ones where it is infinite or not a number.
inline constexpr std::uint32_t kExponentBits = 0x7f800000u;

// The sample, or 0 where it is not finite: a mask on its bits, so that a loop over samples
// has no branch in it and takes them four at a time.
inline float FiniteOrSilence(float sample) {
  const auto bits = std::bit_cast<std::uint32_t>(sample);
  const std::uint32_t keep = (bits & kExponentBits) != kExponentBits ? 0xffffffffu : 0u;
  return std::bit_cast<float>(bits & keep);
}

// Whether every sample is finite, looked at four at a time.
inline bool AllFinite(std::span<const float> samples) {
  std::uint32_t infinite = 0;
  for (const float sample : samples) {
    infinite |= (std::bit_cast<std::uint32_t>(sample) & kExponentBits) == kExponentBits ? 1u : 0u;
  }
  return infinite == 0;
}

}  // namespace loops
