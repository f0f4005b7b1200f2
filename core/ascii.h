// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ASCII case folding, whatever the locale: file extensions, drive letters and words in
// file names are ASCII, and std::tolower would read LC_CTYPE (which Qt sets at start).
// Pure; no state:
//   AsciiLower('B')                    -> 'b'
//   AsciiLower('\xC9')                 -> '\xC9'   // other bytes stay as they are
//   StartsWithIgnoringAsciiCase("BPM 120", "bpm") -> true

#include <string>
#include <string_view>

namespace core {

constexpr char AsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    c = AsciiLower(c);
  }
  return lowered;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text,
                                           std::string_view prefix) noexcept {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace core
