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

// Each written format must be recognised from its first kHeadBytes bytes alone, and by its file
// name's extension.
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
  // Refused heads: empty, a bare RIFF with no form type, RIFF and FORM of other types, another
  // kind of document, a truncated "fLa", and lowercase "riff".
  for (const std::string_view head : {""sv, "RIFF"sv, "RIFF\0\0\0\0AVI "sv, "FORM\0\0\0\08SVX"sv,
                                      "%PDF-1.4"sv, "fLa"sv, "riff\0\0\0\0\0\0\0\0"sv}) {
    EXPECT_EQ(loops::FormatOfHead(head), nullptr) << head;
  }
}

// Extensions match in any case, but only as the name's last part; a name with no stem or a
// non-ASCII extension byte is refused.
TEST(AudioFormats, ExtensionsInAnyCaseAndOnlyAtTheEnd) {
  for (const char* name : {"a.wav", "B.WAV", "c.aif", "d.AIFF", "e.flac", "f.ogg", "g.opus",
                           "h.mp3", "i.Mp3", "j.caf", "k.w64", "l.rf64", "m.oga"}) {
    EXPECT_TRUE(loops::HasAudioExtension(name)) << name;
  }
  for (const char* name :
       {"a.txt", "wav", "a.wav.bak", "a.mid", ".", "a.", "folder.wav/readme", "a.\xC9"}) {
    EXPECT_FALSE(loops::HasAudioExtension(name)) << name;
  }
  // Names are joined by ", " and the given separator goes before the last one.
  EXPECT_EQ(loops::FormatNames(" or "), "WAV, W64, AIFF, CAF, FLAC, Ogg or MP3");
}

// A missing file reads as an empty string, which the ASSERT below turns into a failure.
std::string Document(const char* name) {
  std::ifstream in(std::string(TREMLET_SOURCE_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The documents that list the formats name every family read.
TEST(AudioFormats, TheDocumentsNameEveryFormat) {
  for (const char* document : {"README.md", "man/tremlet-loop.1.in", "debian/control"}) {
    SCOPED_TRACE(document);
    const std::string text = Document(document);
    ASSERT_FALSE(text.empty());
    for (const auto& format : loops::kAudioFormats) {
      EXPECT_NE(text.find(format.family), std::string::npos) << format.family;
    }
  }
}

// The table is in the order of the ids, which the tags' table keys on.
TEST(AudioFormats, RowsAreInTheOrderOfTheirIds) {
  // A format's id is its index in kAudioFormats, so a row added out of order fails here.
  for (std::size_t i = 0; i < loops::kAudioFormats.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(loops::kAudioFormats[i].id), i);
  }
}

}  // namespace
