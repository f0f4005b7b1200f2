// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A musical key and its names. Pure; no state.
//
//   KeyName({6, Minor})      -> "F# minor"   // tonics spelt C Db D Eb E F F# G Ab A Bb B
//   KeyText({1, Major})      -> "Db"         // the short name: "F#m" for F# minor
//   CamelotName({6, Minor})  -> "11A"
//   OpenKeyName({6, Minor})  -> "4m"
//   KeyOfText("F#m"), KeyOfText("Gbm"), KeyOfText("f# minor"), KeyOfText("11A")
//                            -> {6, Minor}
//   KeyOfText("o")           -> nothing      // ID3's "off key"

#include <optional>
#include <string>
#include <string_view>

namespace loops {

enum class Mode { Major, Minor };

struct Key {
  int tonic = 0;  // pitch class: 0 is C, 1 C# or Db ... 11 B
  Mode mode = Mode::Major;
  bool operator==(const Key&) const = default;
};

// A key as heard: doubtful where another key fits the pitches nearly as well.
struct HeardKey {
  Key key;
  bool doubtful = false;
};

// How keys are shown: as musicians spell them, or by a DJ wheel's numbers.
enum class KeyNotation { Standard, Camelot, OpenKey };

std::string KeyName(Key key);
std::string KeyText(Key key);
std::string CamelotName(Key key);
std::string OpenKeyName(Key key);
// KeyText, CamelotName or OpenKeyName, as the notation says.
std::string KeyTextIn(Key key, KeyNotation notation);

// The key a tag's text names, in any of the spellings above (sharps, flats, "m", "min",
// "minor", "maj", any case; Camelot and Open Key numbers); nothing for any other text.
std::optional<Key> KeyOfText(std::string_view text);

}  // namespace loops
