// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of tremlet-loop: its options, its help, its exit statuses.
//
//   tremlet-loop [options] FILE|FOLDER...
//
// Short options combine ("-rqj2"); a long option takes its value after "=" or as the next
// argument; "--" ends the options; "-" names standard input. Numbers (--beats, --range)
// are read by the calculator's own rules, and only when the whole argument is one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conform/conform_plan.h"
#include "loop_tool/record_format.h"
#include "loops/loop_reading.h"

namespace loop_tool {

inline constexpr std::string_view kToolName = "tremlet-loop";
// The input that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// With --write-tags, a file counts as read when it was also written or rightly left alone.
enum ExitStatus : int {
  kEveryFileRead = 0,
  kSomeFileNotRead = 1,
  kUsageError = 2,
};

struct ToolOptions {
  loops::LoopOptions loop;
  RecordStyle style;
  unsigned jobs = 0;  // 0: one per core
  bool recursive = false;
  bool writeTags = false;  // write each loop's tempo into its file
  bool force = false;      // ...replacing a tempo or key that differs (with --to: a copy)
  bool dryRun = false;     // ...or only say what would be written (with --to: made)
  // --to: each loop's copy at this tempo, into `out` (its files' folders kept with -r).
  std::optional<conform::ConformOptions> conform;
  std::string out;
  bool quiet = false;  // no progress line
  bool help = false;
  bool version = false;
  std::vector<std::string> inputs;
};

// The options, or the usage error's sentence.
struct ParsedArguments {
  std::optional<ToolOptions> options;
  std::string problem;
};
ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

// "Usage: tremlet-loop [options] FILE|FOLDER...\n"
std::string UsageLine();
// The usage line and every option, with the defaults and exit statuses as they are.
std::string HelpText();

}  // namespace loop_tool
