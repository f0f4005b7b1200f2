// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_name.h"

#include "core/utf8.h"

// Only the part after the last '/' is kept, so a path ending in a slash gives an empty name.
std::string DisplayName(std::string_view path) {
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  std::string name;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = core::Utf8SequenceLength(path, i);
    // A length of zero is taken as an invalid byte: one U+FFFD replaces that byte alone, and the
    // scan resumes at the next byte.
    if (length == 0) {
      name += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    } else {
      name.append(path.substr(i, length));
      i += length;
    }
  }
  return name;
}
