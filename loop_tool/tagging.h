// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writing a loop's tempo into its file (--write-tags): where the format keeps it
// (loops/tag_writing.h), into a copy beside the file that is flushed, read back and
// compared with the file before it takes the file's place (loop_tool/file_replacement.h).
// A file whose places already give its count is not touched; one whose places give another
// count is kept unless forced. A count the file, its name or the user gives is written; a
// guess only where the hits follow it clearly and no other count comes close, or where the
// user's range leaves that count alone.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "loops/loop_reading.h"

namespace loop_tool {

enum class TagsOutcome {
  Written,
  Unchanged,   // its tags already give the count
  Kept,        // its tags give another count; not forced
  WouldWrite,  // a dry run
  Skipped,     // a one-shot, or a count only guessed: no tempo sure enough to write
  Failed,
};

// "written", "unchanged", "kept", "would-write", "skipped", "failed".
std::string_view TagsOutcomeName(TagsOutcome outcome);

struct Tagging {
  TagsOutcome outcome = TagsOutcome::Failed;
  std::string error;          // why it failed, or was skipped
  std::string existingTempo;  // kept: the tempo the file carries, as read
};

// The steps of a write, for the tests that stop it at each.
enum class TaggingStep { Created, Copied, Finished, Verified, Replaced };

struct TaggingOptions {
  bool force = false;
  bool dryRun = false;
  // The tempos the user keeps guesses to: where they leave one count, it is the user's.
  std::optional<loops::TempoRange> range;
  std::function<void(TaggingStep, const std::string& temporaryPath)> afterStep;
};

// The tempo a file gets: the tempo its hits follow where its length is off their grid,
// else the tempo of its length and count.
double TempoToWrite(const loops::LoopReading& reading);

// Tags the file `path` read as `reading`.
Tagging TagLoopFile(const std::string& path, const loops::LoopReading& reading,
                    const TaggingOptions& options);

}  // namespace loop_tool
