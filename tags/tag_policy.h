// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What --write-tags does with a loop's tempo and its key, each on its own, decided before
// any byte is written: whether there is a tempo sure enough to write and which, whether a
// key was heard surely, which of the format's places get each, and whether a place can
// carry the loop's count. The one rule under all of it: nothing is written that was not
// heard or asked for, and a tempo only where any reader takes it back to the very count
// the loop has. (After the write, tags/tagging.h reads the copy back through the reader to
// confirm it.) Pure; no state.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/audio_formats.h"
#include "loops/loop_reading.h"
#include "tags/tag_copying.h"
#include "tags/tag_reading.h"

namespace tags {

// What became of a tag, or of a file (Failed last).
enum class TagsOutcome {
  Written,
  Unchanged,   // the places already hold it
  Kept,        // a place holds another; not forced
  WouldWrite,  // a dry run
  Skipped,     // nothing sure enough to write, or nothing to write it into
  Failed,      // a write tried that did not happen
};
inline constexpr std::size_t kTagsOutcomes = static_cast<std::size_t>(TagsOutcome::Failed) + 1;

// "written", "unchanged", "kept", "would-write", "skipped", "failed".
std::string_view TagsOutcomeName(TagsOutcome outcome);

// What --write-tags did with a file.
struct Tagging {
  TagsOutcome outcome = TagsOutcome::Failed;  // the file's: see FileOutcome
  TagsOutcome tempo = TagsOutcome::Failed;
  std::optional<TagsOutcome> key = {};  // nothing where no key was heard
  // Why a tag was not written (skipped, kept) or why the write failed; for a written file,
  // what failed after it took the file's place. `failure` is the part that failed, which
  // standard error says too.
  std::string reason = {};
  std::string failure = {};
  // What was written, or would be: "tempo 120 into the acid chunk and ID3v2 TBPM".
  std::string note = {};
  std::string existingTempo = {};  // kept: the tempo the file carries, as read
  std::string existingKey = {};    // kept: the key the file carries, as read
  std::string replacedTempo = {};  // forced: the tempo that was there, as read
  std::string replacedKey = {};    // forced: the key that was there, as read
};

// A file's outcome from its tags': failed where one failed, else written (would-write)
// where one was, else kept, else unchanged, else skipped.
TagsOutcome FileOutcome(TagsOutcome tempo, std::optional<TagsOutcome> key);

// Why the loop gets no tempo, or nothing when it has one to write. A count the user, the
// file or its name gives is written, where it is a loop's at a musical tempo; a guess
// only where the hits follow it clearly and no other count comes close, or where the
// user's range leaves it alone:
//   a one-shot, even with --beats               -> "A one-shot has no tempo to write."
//   --beats 16 on a 4-beat loop: 667 BPM        -> "... no music is played at."
//   cut short                                   -> "The header gives ... cut short."
//   4 beats guessed, ambiguous                  -> "... --beats ... --range."
//   4 beats guessed by length (--fast)          -> the same
//   cut 0.4 s past its grid at 140 (8 beats)    -> "It is cut 409 ms past its grid ..."
//   4 beats guessed, --range 80-160 (one count) -> nothing: written
std::optional<std::string> NoTempoToWrite(const loops::LoopReading& reading,
                                          const std::optional<loops::TempoRange>& range);

// Why the loop's key is not written, or nothing when it is; no key heard is neither:
//   doubtful, or the file cut short -> the reason
std::optional<std::string> NoKeyToWrite(const loops::LoopReading& reading);

// The tempo a file gets: the tempo its hits follow where its length is off their grid,
// else the tempo of its length and count:
//   2.1 s, 4 beats, on its grid            -> 114.286 (the length's)
//   2.1 s, 4 beats, grid at 120, off grid  -> 120
double TempoToWrite(const loops::LoopReading& reading);

// Why `place` cannot carry the loop's count through `tempo`, or nothing when it can: read
// back, the place's text must give the very count.
//   Acid, 4.5 beats                       -> "An acid chunk holds a whole number of beats,
//                                             not 4.5."
//   Id3, 600 s at 120.5 BPM (1205 beats)  -> "An ID3v2 TBPM of 121 would read back as 1210
//                                             beats, not 1205."
std::optional<std::string> CannotCarry(TagPlace place, const loops::LoopReading& reading,
                                       double tempo);

struct PlanOptions {
  bool force = false;
  std::optional<loops::TempoRange> range = {};
};

// What a file's places call for, the tempo and the key each on its own:
//   nothing sure to write                     -> skipped, with the reason
//   no place holds it                         -> write it in every place that can carry it
//   every place gives the count (the key)     -> unchanged
//   a place gives another count (key)         -> kept, with what it holds; forced: written
//                                                where missing or another, with what was
//                                                replaced
//   tags that would not come back the same    -> skipped, with why
// An acid chunk is made only where the tempo goes into it; a key goes into one the file
// already has. `outcome` is WouldWrite where there is something to write.
struct Plan {
  TagWrites writes;
  TagsOutcome tempo = TagsOutcome::Skipped;
  std::optional<TagsOutcome> key;
  std::string reason;
  std::string existingTempo;
  std::string existingKey;
  std::string replacedTempo;
  std::string replacedKey;
};
Plan PlanTags(const FormatTags& format, const TempoTags& now, const loops::LoopReading& reading,
              const PlanOptions& options);

// In words, what the writes put where: "the tempo 120 into the acid chunk and ID3v2 TBPM;
// the key F#m into ID3v2 TKEY".
std::string WritesNote(const TagWrites& writes);

}  // namespace tags
