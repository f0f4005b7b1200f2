// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file's name, without its folders, as UTF-8 text to show a person: bytes that are not
// UTF-8 become U+FFFD.
//   DisplayName("/loops/caf\xE9.wav") -> "caf\uFFFD.wav"

#include <string>
#include <string_view>

std::string DisplayName(std::string_view path);
