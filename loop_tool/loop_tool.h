// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command-line tool: reads loop files and folders and writes one record per audio
// file, in the order given, as they are read by a pool of workers. The command line is
// loop_tool/tool_options.h's; the exit status one of its ExitStatus.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "loop_tool/progress.h"

namespace loop_tool {

struct ToolConsole {
  std::istream& in;  // what "-" reads
  std::ostream& out;
  std::ostream& err;
  Terminal terminal = Terminal::None;  // standard error's: where the progress line shows
};

int RunLoopTool(const std::vector<std::string>& arguments, const ToolConsole& console);

}  // namespace loop_tool
