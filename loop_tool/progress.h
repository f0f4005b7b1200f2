// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line that counts files while the tool works, on a terminal's standard error. It is
// redrawn at most every tenth of a second, and must be cleared before anything else is
// written to the terminal, on either stream, so that nothing is written into it.

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace loop_tool {

// What standard error is: no terminal (no line at all), a terminal that takes no escape
// sequences (TERM unset or "dumb": the line is overwritten with blanks), or one that does.
enum class Terminal { None, Dumb, Capable };

// What standard error is, from isatty() and $TERM (null when unset). Where standard output
// is a pipe, none: the pipe's reader (head, less, grep) writes to the same terminal in its
// own time, and no clearing of ours can keep its lines out of the progress line.
Terminal TerminalFor(bool errIsTerminal, bool outIsPipe, const char* term);

class Progress {
 public:
  // `records` is flushed before the line is drawn, so that what was written to it shows
  // above the line.
  Progress(std::ostream& err, Terminal terminal, std::ostream& records)
      : err_(err), terminal_(terminal), records_(records) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // One more file read, or not; shows the count when it is time to.
  void Count(bool read);
  // Takes the line away; nothing when it is not shown.
  void Clear();

  std::size_t failed() const { return failed_; }

 private:
  std::ostream& err_;
  Terminal terminal_;
  std::ostream& records_;
  std::size_t read_ = 0;
  std::size_t failed_ = 0;
  std::chrono::steady_clock::time_point shown_{};
  std::size_t visibleWidth_ = 0;  // 0 when no line shows
};

}  // namespace loop_tool
