// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the windows have somewhere to show, asked before the toolkit starts: without a
// display the toolkit aborts the process (a core dump) instead of saying what is wrong.

#include <optional>
#include <string>

namespace platform {

// What the process environment names. Null where a variable is unset.
struct DisplayEnvironment {
  const char* qpaPlatform;     // QT_QPA_PLATFORM, as the program will pass it on
  const char* display;         // DISPLAY
  const char* waylandDisplay;  // WAYLAND_DISPLAY
  const char* runtimeDir;      // XDG_RUNTIME_DIR, where a Wayland socket's name is found
};

DisplayEnvironment CurrentDisplayEnvironment();

// Nothing when one of the platforms the toolkit will try can show windows (an X server
// that answers, a Wayland socket that takes a connection, or a platform such as
// "offscreen" that needs none); else the sentence that says why not and how to set it:
//   {nullptr, nullptr, nullptr, ...}  -> "no display is set: ... set DISPLAY ..."
//   {nullptr, ":99", nullptr, ...}    -> "the display \":99\" cannot be opened: ..."
std::optional<std::string> MissingDisplay(const DisplayEnvironment& environment);

}  // namespace platform
