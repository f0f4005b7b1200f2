// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/audio_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "loops/testing/audio_writer.h"
#include "tests/loops/fixtures.h"

namespace {

TEST(AudioFormats, EachWrittenFileIsToldByItsHeadAndItsName) {
  fixtures::Folder folder;
  for (const auto& written : loops::testing::kWrittenFormats) {
    SCOPED_TRACE(written.extension);
    const auto path = folder / ("loop." + std::string(written.extension));
    fixtures::WriteAudio(path, written.format, 4800, written.defaultRate);
    EXPECT_NE(loops::FormatOfHead(fixtures::ReadBytes(path).substr(0, loops::kHeadBytes)), nullptr);
    EXPECT_TRUE(loops::HasAudioExtension(path.string()));
  }
  using namespace std::literals;
  for (const std::string_view head : {""sv, "RIFF"sv, "RIFF\0\0\0\0AVI "sv, "FORM\0\0\0\08SVX"sv,
                                      "%PDF-1.4"sv, "fLa"sv, "riff\0\0\0\0\0\0\0\0"sv}) {
    EXPECT_EQ(loops::FormatOfHead(head), nullptr) << head;
  }
}

TEST(AudioFormats, ExtensionsInAnyCaseAndOnlyAtTheEnd) {
  for (const char* name : {"a.wav", "B.WAV", "c.aif", "d.AIFF", "e.flac", "f.ogg", "g.opus",
                           "h.mp3", "i.Mp3", "j.caf", "k.w64", "l.rf64", "m.oga"}) {
    EXPECT_TRUE(loops::HasAudioExtension(name)) << name;
  }
  for (const char* name :
       {"a.txt", "wav", "a.wav.bak", "a.mid", ".", "a.", "folder.wav/readme", "a.\xC9"}) {
    EXPECT_FALSE(loops::HasAudioExtension(name)) << name;
  }
  EXPECT_EQ(loops::FormatNames(" or "), "WAV, W64, AIFF, CAF, FLAC, Ogg or MP3");
}

std::string Document(const char* name) {
  std::ifstream in(std::string(TREMLET_SOURCE_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The words a document uses for a place.
std::string_view Named(loops::TagPlace place) {
  switch (place) {
    case loops::TagPlace::Id3:
      return "TBPM";
    case loops::TagPlace::Vorbis:
      return "Vorbis comment";
    case loops::TagPlace::Acid:
      return "acid";
  }
  return {};
}

// The documents that list the formats say what the table says: every family read, and
// for each format tags go into, where its tempo goes.
TEST(AudioFormats, TheDocumentsNameEveryFormatAndWhereItsTempoGoes) {
  for (const char* document : {"README.md", "man/tremlet-loop.1.in", "debian/control"}) {
    SCOPED_TRACE(document);
    const std::string text = Document(document);
    ASSERT_FALSE(text.empty());
    for (const auto& format : loops::kAudioFormats) {
      EXPECT_NE(text.find(format.family), std::string::npos) << format.family;
    }
  }
  // README's table: the format's row names each of its places.
  const std::string readme = Document("README.md");
  const std::size_t section = readme.find("### Writing the tempo into the files");
  ASSERT_NE(section, std::string::npos);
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
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) {
      return line.substr(0, line.find(" | ", 2)).find(format.name) != std::string::npos;
    });
    if (!format.Tagged()) {
      EXPECT_EQ(row, rows.end());
      continue;
    }
    ASSERT_NE(row, rows.end());
    for (const loops::TagPlace place : format.Places()) {
      EXPECT_NE(row->find(Named(place)), std::string::npos) << *row;
    }
    EXPECT_NE(writing.find(format.name), std::string::npos);
  }
}

}  // namespace
