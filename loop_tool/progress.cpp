// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/progress.h"

#include <algorithm>
#include <string_view>

namespace loop_tool {
namespace {

// Often enough to look alive, seldom enough to cost nothing next to reading files.
constexpr std::chrono::milliseconds kRedrawInterval{100};

constexpr std::string_view kEraseToEndOfLine = "\x1b[K";

}  // namespace

Terminal TerminalFor(bool errIsTerminal, bool outIsPipe, const char* term) {
  if (!errIsTerminal || outIsPipe) {
    return Terminal::None;
  }
  if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") {
    return Terminal::Dumb;
  }
  return Terminal::Capable;
}

void Progress::Count(bool read) {
  // Counts grow on every call, even undrawn ones, so the next drawn line is up to date.
  ++(read ? read_ : failed_);
  const auto now = std::chrono::steady_clock::now();
  // shown_ starts at the clock's zero, so the first counted file draws at once; later draws wait
  // 100 ms.
  if (terminal_ == Terminal::None || now - shown_ < kRedrawInterval) {
    return;
  }
  shown_ = now;
  records_.flush();
  const std::string line =
      std::to_string(read_) + " read, " + std::to_string(failed_) + " not read";
  err_ << '\r' << line;
  if (terminal_ == Terminal::Capable) {
    err_ << kEraseToEndOfLine;
  } else if (line.size() < visibleWidth_) {
    err_ << std::string(visibleWidth_ - line.size(), ' ') << '\r' << line;
  }
  err_ << std::flush;
  // The widest line drawn is kept, so Clear blanks all of it.
  visibleWidth_ = std::max(visibleWidth_, line.size());
}

void Progress::Clear() {
  // Zero means nothing drawn, which is always so on a None terminal.
  if (visibleWidth_ == 0) {
    return;
  }
  if (terminal_ == Terminal::Capable) {
    err_ << '\r' << kEraseToEndOfLine;
  } else {
    err_ << '\r' << std::string(visibleWidth_, ' ') << '\r';
  }
  err_ << std::flush;
  visibleWidth_ = 0;
}

}  // namespace loop_tool
