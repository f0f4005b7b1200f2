// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window takes from the loop tool's JSON record of a dropped file (one line
// of `tremlet-loop --json FILE`). Numbers there are written in the fewest digits that read
// back as the very double, and are read back so here. Pure; no state.

#include <optional>
#include <string>
#include <string_view>

#include "core/off_grid.h"

struct LoopRecord {
  std::string path;
  std::string error;  // the file could not be read: the sentence why; the rest is unset
  double seconds = 0;
  bool exact = true;
  std::string inexactReason;        // why the length is not exact, where the tool says
  std::optional<double> beats;      // nothing for a one-shot that nothing gives a count
  std::string beatsFrom;            // "option", "loop-info", "tag", "name", "guess" or "none"
  bool ambiguous = false;           // a guess another count came close to, or no rhythm shows
  std::optional<double> gridTempo;  // the tempo the hits follow, where that is clear
  std::optional<bool> onGrid;       // whether the file's length fits that grid

  // The grid's tempo where the file is cut off its grid, for a count that is sure.
  std::optional<double> OffGridTempo() const {
    return core::OffGridTempo({beats.has_value(), ambiguous, onGrid, gridTempo});
  }
};

// The record on the line, or nothing when the line is no such record (not JSON, a field
// missing or of the wrong kind):
//   ParseLoopRecord(R"({"path":"a.wav","frames":88200,"sample_rate":44100,"seconds":2,
//                      "exact":true,"beats":4,"beats_from":"guess",...})")
//     -> {"a.wav", "", 2, true, 4, "guess", nothing, nothing}   // as --fast writes it
//   ParseLoopRecord(R"({"path":"a.txt","error":"It is not ..."})") -> {"a.txt", "It is not ..."}
std::optional<LoopRecord> ParseLoopRecord(std::string_view line);
