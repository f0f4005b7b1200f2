// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writing a loop's tempo and key into its file (--write-tags): what the policy calls for
// (tags/tag_policy.h), written into a copy beside the file (tags/tag_copying.h) that is
// flushed, compared with the file (tags/tag_comparison.h), read back and renamed over it
// (tags/file_replacement.h), the file locked against other runs meanwhile. Never throws.

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "loops/loop_reading.h"
#include "tags/tag_policy.h"

namespace tags {

// The steps of a write, for the tests that stop it at each.
enum class TaggingStep { Created, Copied, Finished, Verified, Replaced };

struct TaggingOptions {
  bool force = false;
  bool dryRun = false;
  // The tempos the user keeps guesses to: where they leave one count, it is the user's.
  std::optional<loops::TempoRange> range = {};
  std::function<void(TaggingStep, const std::string& temporaryPath)> afterStep = {};
  // How the file's folder is flushed once the file is replaced; a test's stand-in fails.
  int (*flushFolder)(int fd) = fsync;
};

// Tags the file `path` read as `reading`: each tag's outcome, and the file's. Written means
// the file is the new one; a problem after it took the file's place (its folder not
// flushed) is the written record's failure.
Tagging TagLoopFile(const std::string& path, const loops::LoopReading& reading,
                    const TaggingOptions& options);

}  // namespace tags
