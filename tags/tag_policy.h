// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What --write-tags does with a loop, decided before any byte is written: whether it has a
// tempo sure enough to write, which tempo, which of the format's places get it, and
// whether each place can carry the loop's count. The one rule under all of it: a tempo is
// written only where any reader takes it back to the very count the loop has. (After the
// write, tags/tagging.h reads the copy back through the reader to confirm it.) Pure; no
// state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/audio_formats.h"
#include "loops/loop_reading.h"
#include "tags/tempo_tags.h"

namespace tags {

enum class TagsOutcome {
  Written,
  Unchanged,   // its tags already give the count
  Kept,        // its tags give another count; not forced
  WouldWrite,  // a dry run
  Skipped,     // a one-shot, or a count only guessed: no tempo sure enough to write
  Failed,
};
inline constexpr std::size_t kTagsOutcomes = 6;

// "written", "unchanged", "kept", "would-write", "skipped", "failed".
std::string_view TagsOutcomeName(TagsOutcome outcome);

struct Tagging {
  TagsOutcome outcome = TagsOutcome::Failed;
  // Why it failed or was skipped; for a file written, what went wrong after it was in
  // place (its folder not flushed to the disk).
  std::string reason;
  std::string existingTempo;     // kept: the tempo the file carries, as read
  std::string existingKey = {};  // kept: the key the file carries, as read
};

// Why the loop gets no tempo, or nothing when it has one to write (a key heard may still
// go in). A count the user, the file or its name gives is written; a guess only where the
// hits follow it clearly and no other count comes close, or where the user's range leaves
// it alone:
//   a one-shot                                   -> skipped
//   4 beats guessed, ambiguous                   -> skipped ("... --beats ... --range.")
//   4 beats guessed by length (--fast)           -> skipped
//   4 beats guessed, --range 80-160 (one count)  -> nothing: written
std::optional<Tagging> NothingToWrite(const loops::LoopReading& reading,
                                      const std::optional<loops::TempoRange>& range);

// The tempo a file gets: the tempo its hits follow where its length is off their grid,
// else the tempo of its length and count:
//   2.1 s, 4 beats, on its grid            -> 114.286 (the length's)
//   2.1 s, 4 beats, grid at 120, off grid  -> 120
double TempoToWrite(const loops::LoopReading& reading);

// Why `place` cannot carry the loop's count through `tempo`, or nothing when it can: read
// back, the place's text must give the very count.
//   Acid, 4.5 beats                         -> "An acid chunk holds a whole number of beats,
//                                               not 4.5."
//   Id3, 600 s at 120.5 BPM (1205 beats)    -> "An ID3v2 TBPM of 121 would read back as 1210
//                                               beats, not 1205."
//   Id3, grid 120 for a file cut 1.1 s long -> "It is cut 1100 ms past its grid, half a
//                                               beat or more: ..."
std::optional<std::string> CannotCarry(loops::TagPlace place, const loops::LoopReading& reading,
                                       double tempo);

// What a file's places call for: what to write, or an outcome without writing. The tempo
// and the key are planned alike, each on its own:
//   no place holds one                       -> write it in them all
//   every place gives the count (the key)    -> nothing of it
//   a place gives another count (key), not forced -> nothing of it, and the file is kept
//                                               with that tempo (key) where nothing else
//                                               is written
//   forced                                   -> write it where it is missing or another
//   no key heard                             -> nothing of the key
// With nothing to write, the outcome is kept where either was kept, else unchanged.
struct Plan {
  TagWrites writes;
  std::optional<Tagging> outcome;
  std::string existingTempo;  // what a kept place holds; empty where forced
  std::string existingKey;
};
// `withTempo` false: the tempo is not written (NothingToWrite said why), only the key.
Plan PlanTags(const loops::AudioFormat& format, const TempoTags& now,
              const loops::LoopReading& reading, bool force, bool withTempo = true);

}  // namespace tags
