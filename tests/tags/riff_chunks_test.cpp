// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/riff_chunks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/loops/fixtures.h"

namespace {

// Low byte first: 16 gives the bytes 10 00 00 00.
std::string Little32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) {
    bytes += static_cast<char>(value >> shift & 0xFF);
  }
  return bytes;
}

// High byte first, as AIFF sizes are written.
std::string Big32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes += static_cast<char>(value >> shift & 0xFF);
  }
  return bytes;
}

// Lists chunks through a real descriptor, with the whole file length as the size to read within.
tags::ChunkListing List(const std::string& bytes) {
  fixtures::Folder folder;
  fixtures::WriteBytes(folder / "f", bytes);
  const int fd = open((folder / "f").c_str(), O_RDONLY);
  tags::ChunkListing listing = tags::ListChunks(fd, static_cast<std::int64_t>(bytes.size()));
  close(fd);
  return listing;
}

TEST(RiffChunks, ListsWhatTheFileHoldsAndRefusesWhatRunsPastIt) {
  // An 8-byte header and 16 bytes of data: 24 bytes in all.
  const std::string fmt = "fmt " + Little32(16) + std::string(16, '\1');
  // A size of 3 is odd, so a pad byte should follow the data, but the file ends before it.
  const std::string oddData = "data" + Little32(3) + "abc";  // its pad byte missing
  // 4 + 24 + 11 = 39 bytes.
  const std::string body = "WAVE" + fmt + oddData;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> ids;  // empty: refused
  };
  // With body at 39 bytes, a RIFF size of 40 or 39 is listed and 139 is refused; a data size of 4
  // is refused even under a size of 40, because only 3 data bytes exist.
  const Case cases[] = {
      {"a RIFF size counting the missing pad byte",
       "RIFF" + Little32(static_cast<std::uint32_t>(body.size() + 1)) + body,
       {"fmt ", "data"}},
      {"a RIFF size of the bytes there",
       "RIFF" + Little32(static_cast<std::uint32_t>(body.size())) + body,
       {"fmt ", "data"}},
      {"a RIFF size past the end",
       "RIFF" + Little32(static_cast<std::uint32_t>(body.size() + 100)) + body,
       {}},
      {"a chunk past the end under a size with room for a pad byte",
       "RIFF" + Little32(static_cast<std::uint32_t>(body.size() + 1)) + "WAVE" + fmt + "data" +
           Little32(4) + "abc",
       {}},
      {"a streamed RIFF size", "RIFF" + Little32(0xFFFFFFFF) + body, {}},
      {"RF64", "RF64" + Little32(0xFFFFFFFF) + body, {}},
      {"AIFF, big-endian", "FORM" + Big32(4 + 8 + 2) + "AIFF" + "COMM" + Big32(2) + "xy", {"COMM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tags::ChunkListing listing = List(c.bytes);
    std::vector<std::string> ids;
    // A refused file leaves ids empty, which is how the table marks refusal.
    if (listing.file) {
      for (const tags::Chunk& chunk : listing.file->chunks) {
        ids.push_back(chunk.id);
      }
    }
    EXPECT_EQ(ids, c.ids);
    // Exactly one of a listing and an error message is returned.
    EXPECT_EQ(listing.file.has_value(), listing.error.empty());
  }
}

// A chunk id of any bytes is said in printable words.
TEST(RiffChunks, AnIdIsSaidInPrintableText) {
  EXPECT_EQ(tags::PrintableId("fmt "), "fmt ");
  // Printable bytes stay; the others become \x and two upper-case hex digits, and the backslash
  // itself becomes \x5C, so an escape can't be confused with a literal backslash.
  EXPECT_EQ(tags::PrintableId(std::string("a\x01\xFF\\", 4)), "a\\x01\\xFF\\x5C");
  // A chunk with an unprintable id claims 100 bytes but only 3 follow, so the error must quote the
  // id in its escaped form.
  const std::string body = "WAVE" + std::string("\xE9t\x01\xFF", 4) + Little32(100) + "abc";
  const tags::ChunkListing listing =
      List("RIFF" + Little32(static_cast<std::uint32_t>(body.size())) + body);
  EXPECT_EQ(listing.error, "Its \"\\xE9t\\x01\\xFF\" chunk runs past the end of the file.");
}

TEST(RiffChunks, AnAcidChunkReadsBackAsWritten) {
  // Every field gets a distinct value, and unknown1 is left at its default yet still compared.
  tags::AcidChunk acid;
  acid.flags = 0x1234;
  acid.rootNote = 57;
  acid.unknown2 = 1.5f;
  acid.beats = 16;
  acid.meterDenominator = 8;
  acid.meterNumerator = 6;
  acid.tempo = 172.5f;
  const std::string chunk = tags::AcidChunkBytes(acid);
  // An 8-byte header and 24 bytes of fields.
  ASSERT_EQ(chunk.size(), 32u);
  const std::string body = "WAVE" + chunk;
  const std::string file = "RIFF" + Little32(static_cast<std::uint32_t>(body.size())) + body;
  fixtures::Folder folder;
  fixtures::WriteBytes(folder / "f.wav", file);
  const int fd = open((folder / "f.wav").c_str(), O_RDONLY);
  const tags::ChunkListing listing = tags::ListChunks(fd, static_cast<std::int64_t>(file.size()));
  ASSERT_TRUE(listing.file);
  // The acid chunk is the file's only chunk.
  const std::optional<tags::AcidChunk> back = tags::ReadAcid(fd, listing.file->chunks.at(0));
  close(fd);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->flags, acid.flags);
  EXPECT_EQ(back->rootNote, acid.rootNote);
  EXPECT_EQ(back->unknown1, acid.unknown1);
  EXPECT_EQ(back->unknown2, acid.unknown2);
  EXPECT_EQ(back->beats, acid.beats);
  EXPECT_EQ(back->meterDenominator, acid.meterDenominator);
  EXPECT_EQ(back->meterNumerator, acid.meterNumerator);
  // 172.5 and 1.5 are exactly representable as floats, so exact equality holds after the round
  // trip.
  EXPECT_EQ(back->tempo, acid.tempo);
}

}  // namespace
