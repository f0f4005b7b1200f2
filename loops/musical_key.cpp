// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/musical_key.h"

#include <array>
#include <string_view>

#include "core/ascii.h"

namespace loops {
namespace {

constexpr std::array<std::string_view, 12> kTonics = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                      "F#", "G",  "Ab", "A",  "Bb", "B"};
// Letters' pitch classes, A to G.
constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};

// A key's place on the circle of fifths, counted from C major (or A minor) as 0.
int FifthsFromC(Key key) {
  const int major = key.mode == Mode::Minor ? (key.tonic + 3) % 12 : key.tonic;
  return (7 * major) % 12;
}

// The key at a place on the circle of fifths, counted as FifthsFromC counts.
Key AtFifths(int fifths, Mode mode) {
  const int major = (7 * fifths) % 12;  // 7 is its own inverse modulo 12
  return {mode == Mode::Minor ? (major + 9) % 12 : major, mode};
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0')) {
    text.remove_suffix(1);
  }
  return text;
}

// "11A", "4m": a DJ wheel's number and letter.
std::optional<Key> WheelKey(std::string_view text) {
  std::size_t digits = 0;
  int number = 0;
  while (digits < text.size() && digits < 2 && text[digits] >= '0' && text[digits] <= '9') {
    number = number * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits + 1 != text.size() || number < 1 || number > 12) {
    return std::nullopt;
  }
  switch (core::AsciiLowered(text.substr(digits))[0]) {
    case 'a':  // Camelot minor: 8A is A minor
      return AtFifths((number - 8 + 12) % 12, Mode::Minor);
    case 'b':  // Camelot major: 8B is C major
      return AtFifths((number - 8 + 12) % 12, Mode::Major);
    case 'm':  // Open Key minor: 1m is A minor
      return AtFifths(number - 1, Mode::Minor);
    case 'd':  // Open Key major: 1d is C major
      return AtFifths(number - 1, Mode::Major);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string KeyName(Key key) {
  return std::string(kTonics[static_cast<std::size_t>(key.tonic)]) +
         (key.mode == Mode::Minor ? " minor" : " major");
}

std::string KeyText(Key key) {
  return std::string(kTonics[static_cast<std::size_t>(key.tonic)]) +
         (key.mode == Mode::Minor ? "m" : "");
}

std::string CamelotName(Key key) {
  return std::to_string((FifthsFromC(key) + 7) % 12 + 1) + (key.mode == Mode::Minor ? "A" : "B");
}

std::string OpenKeyName(Key key) {
  return std::to_string(FifthsFromC(key) + 1) + (key.mode == Mode::Minor ? "m" : "d");
}

std::string KeyTextIn(Key key, KeyNotation notation) {
  switch (notation) {
    case KeyNotation::Standard:
      return KeyText(key);
    case KeyNotation::Camelot:
      return CamelotName(key);
    case KeyNotation::OpenKey:
      return OpenKeyName(key);
  }
  return KeyText(key);
}

std::optional<Key> KeyOfText(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) {
    return std::nullopt;
  }
  if (text[0] >= '0' && text[0] <= '9') {
    return WheelKey(text);
  }
  const char letter = core::AsciiLowered(text.substr(0, 1))[0];
  if (letter < 'a' || letter > 'g') {
    return std::nullopt;
  }
  int tonic = kLetters[static_cast<std::size_t>(letter - 'a')];
  std::string_view rest = text.substr(1);
  // A sharp or a flat: "#", "b", or the signs themselves in UTF-8. A "b" that starts
  // "maj" or nothing else is a flat; "Bb" is B flat, "bm" B minor.
  if (rest.starts_with("#") || rest.starts_with("\xE2\x99\xAF")) {
    tonic += 1;
    rest.remove_prefix(rest[0] == '#' ? 1 : 3);
  } else if (rest.starts_with("b") || rest.starts_with("\xE2\x99\xAD")) {
    tonic += 11;
    rest.remove_prefix(rest[0] == 'b' ? 1 : 3);
  }
  const std::string mode = core::AsciiLowered(Trimmed(rest));
  if (mode.empty() || mode == "maj" || mode == "major") {
    return Key{tonic % 12, Mode::Major};
  }
  if (mode == "m" || mode == "min" || mode == "minor") {
    return Key{tonic % 12, Mode::Minor};
  }
  return std::nullopt;
}

}  // namespace loops
