// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loop's copy at a song's tempo (--to): the plan (conform/conform_plan.h), the source
// decoded and stretched or played at another speed (conform/loop_stretch.h), written as a
// temporary file beside the copy's name, tagged as --write-tags tags (tags/tag_copying.h),
// read back, flushed and given its name in one rename: killed at any instant, no partial
// copy stands under a copy's name. The source is never opened for writing. Never throws
// but for memory.

#include <unistd.h>
#include <filesystem>
#include <string>

#include "conform/conform_plan.h"
#include "loops/loop_reading.h"

namespace conform {

enum class ConformOutcome { Made, WouldMake, Skipped, Failed };
// "made", "would-make", "skipped", "failed".
std::string_view ConformOutcomeName(ConformOutcome outcome);

struct Conformed {
  ConformOutcome outcome = ConformOutcome::Skipped;
  std::string path;  // the copy's, where it was made or would be
  Shape shape;       // where there is a copy to make
  bool shaped = false;
  Method method = Method::Stretch;
  std::string reason;  // why none was made; for one made, what failed after (its folder)
};

// The copy of the loop `source`, read as `reading`, into `folder`.
Conformed ConformLoopFile(const std::string& source, const loops::LoopReading& reading,
                          const std::filesystem::path& folder, const ConformOptions& options);

}  // namespace conform
