// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "loop_tool/loop_tool.h"

int main(int argc, char** argv) {
  // Past a file size limit a write fails (EFBIG) and the file being tagged is kept; the
  // signal would kill the run instead.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  struct stat out {};
  const bool outIsPipe =
      fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
  const loop_tool::Terminal terminal =
      loop_tool::TerminalFor(isatty(STDERR_FILENO) == 1, outIsPipe, std::getenv("TERM"));
  return loop_tool::RunLoopTool(arguments, {std::cin, std::cout, std::cerr, terminal});
}
