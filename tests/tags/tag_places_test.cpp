// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tags::TagPlace;

// Reads the named file under the source tree whole; a file that cannot be opened gives an empty
// string.
std::string Document(const char* name) {
  std::ifstream in(std::string(TREMLET_SOURCE_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The words a document uses for a place.
std::string_view Named(TagPlace place) {
  switch (place) {
    case TagPlace::Id3:
      return "TBPM";
    case TagPlace::Vorbis:
      return "Vorbis comment";
    case TagPlace::Acid:
      return "acid";
  }
  return {};
}

// README's table and the manual say where each format's tempo goes, as the table does.
TEST(TagPlaces, TheDocumentsSayWhereEachFormatsTempoGoes) {
  const std::string readme = Document("README.md");
  const std::size_t section = readme.find("### Writing the tempo into the files");
  ASSERT_NE(section, std::string::npos);
  // The section runs from its heading to the next second-level heading; with none after it, find
  // gives npos and substr takes the rest of the file.
  std::istringstream table(readme.substr(section, readme.find("\n## ", section) - section));
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line);) {
    if (line.starts_with("| ")) {
      rows.push_back(line);
    }
  }
  const std::string manual = Document("man/tremlet-loop.1.in");
  const std::string writing = manual.substr(manual.find(".SH WRITING TAGS"));
  for (const auto& format : loops::kAudioFormats) {
    SCOPED_TRACE(format.name);
    const tags::FormatTags& places = tags::TagsOf(format.id);
    EXPECT_EQ(places.id, format.id);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) {
      // Only the row's first cell is searched: the text before the first " | " after the leading
      // "| ", so a format named only in the places column does not match.
      return line.substr(0, line.find(" | ", 2)).find(format.name) != std::string::npos;
    });
    // A format with no places must have no row; one with places must have a row naming each
    // place's word, and must be named in the manual's WRITING TAGS section.
    if (!places.Tagged()) {
      EXPECT_EQ(row, rows.end());
      continue;
    }
    ASSERT_NE(row, rows.end());
    for (const TagPlace place : places.Places()) {
      EXPECT_NE(row->find(Named(place)), std::string::npos) << *row;
    }
    EXPECT_NE(writing.find(format.name), std::string::npos);
  }
}

TEST(TagPlaces, KeysAreSpeltAsTheTagsHaveThem) {
  // Pitch class 6 minor is spelt "F#m" and 1 major "Db"; the acid root note is the pitch class
  // plus 60 in both cases, whatever the mode.
  EXPECT_EQ(tags::KeyTagText({6, loops::Mode::Minor}), "F#m");
  EXPECT_EQ(tags::KeyTagText({1, loops::Mode::Major}), "Db");
  EXPECT_EQ(tags::AcidRootNote({0, loops::Mode::Major}), 60);
  EXPECT_EQ(tags::AcidRootNote({11, loops::Mode::Minor}), 71);
}

}  // namespace
