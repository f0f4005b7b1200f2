// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one rule for where a loop's tempo is its hits' rather than its length's: the reader
// (for the tags it writes) and the window (for the period it fills in) both ask it. Pure;
// no state.
//
//   a sure count, its file cut 80 ms short of the grid at 125  -> 125
//   the same count only a guess                                -> nothing
//   cut on its grid, or no grid heard                          -> nothing

#include <optional>

namespace core {

struct HeardGrid {
  bool counted = false;    // the loop has a count
  bool ambiguous = false;  // the count is only a guess
  std::optional<bool> onGrid;
  std::optional<double> gridTempo;
};

constexpr std::optional<double> OffGridTempo(const HeardGrid& heard) noexcept {
  if (heard.counted && !heard.ambiguous && heard.onGrid == false) {
    return heard.gridTempo;
  }
  return std::nullopt;
}

}  // namespace core
