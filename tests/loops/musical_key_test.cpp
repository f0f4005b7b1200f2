// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/musical_key.h"

#include <gtest/gtest.h>

namespace {

using loops::Key;
using loops::Mode;

// Every key's names, as a table a DJ would check them against.
TEST(MusicalKey, NamesInEveryNotation) {
  // One key per row with its expected spelling in each notation; relative keys share a number, so
  // C major and A minor give 8B and 8A in Camelot and 1d and 1m in Open Key.
  const struct {
    Key key;
    const char* name;
    const char* text;
    const char* camelot;
    const char* openKey;
  } cases[] = {
      {{0, Mode::Major}, "C major", "C", "8B", "1d"},
      {{9, Mode::Minor}, "A minor", "Am", "8A", "1m"},
      {{7, Mode::Major}, "G major", "G", "9B", "2d"},
      {{6, Mode::Minor}, "F# minor", "F#m", "11A", "4m"},
      {{1, Mode::Major}, "Db major", "Db", "3B", "8d"},
      {{5, Mode::Major}, "F major", "F", "7B", "12d"},
      {{2, Mode::Minor}, "D minor", "Dm", "7A", "12m"},
      {{10, Mode::Minor}, "Bb minor", "Bbm", "3A", "8m"},
      {{8, Mode::Major}, "Ab major", "Ab", "4B", "9d"},
      {{11, Mode::Major}, "B major", "B", "1B", "6d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loops::KeyName(c.key), c.name);
    EXPECT_EQ(loops::KeyText(c.key), c.text);
    EXPECT_EQ(loops::CamelotName(c.key), c.camelot);
    EXPECT_EQ(loops::OpenKeyName(c.key), c.openKey);
    // Each name reads back as the key.
    for (const char* text : {c.name, c.text, c.camelot, c.openKey}) {
      // Each of the four spellings must parse back to the very same Key, so naming and parsing
      // stay inverse for every row.
      EXPECT_EQ(loops::KeyOfText(text), c.key) << text;
    }
  }
}

// Spellings found in tags: enharmonic names such as Gbm for pitch 6 and Cb for 11, lower case,
// surrounding spaces, min and maj suffixes, and Camelot codes, where 12b gives pitch 4 major.
TEST(MusicalKey, TagsSpellKeysInManyWays) {
  const struct {
    const char* text;
    // No value means the text is refused, as for 13A, past Camelot's twelve numbers, or Am7 and C
    // dorian, which say more than a key.
    std::optional<Key> key;
  } cases[] = {
      {"Gbm", Key{6, Mode::Minor}},
      {"f# min", Key{6, Mode::Minor}},
      {" A#m ", Key{10, Mode::Minor}},
      {"Bb", Key{10, Mode::Major}},
      {"bm", Key{11, Mode::Minor}},
      {"Ebmaj", Key{3, Mode::Major}},
      {"E\xE2\x99\xAD", Key{3, Mode::Major}},
      {"Cb", Key{11, Mode::Major}},
      {"12b", Key{4, Mode::Major}},
      {"o", std::nullopt},
      {"", std::nullopt},
      {"H", std::nullopt},
      {"13A", std::nullopt},
      {"C dorian", std::nullopt},
      {"Am7", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loops::KeyOfText(c.text), c.key) << c.text;
  }
}

}  // namespace
