// SPDX-License-Identifier: GPL-3.0-or-later
// A tagged copy as it is written: the acid chunk spliced in before the audio.

#include "tags/tag_copying.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tags/riff_chunks.h"
#include "tags/tag_reading.h"
#include "tests/loops/fixtures.h"
#include "tests/tags/open_file.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;
using tags::TagPlace;

using tag_fixtures::FormatOf;
using tag_fixtures::Open;

// The acid chunk goes in before the audio; one the file had, before or after the audio, is
// replaced, so that the copy has one; the RIFF size counts what the copy holds.
TEST(TagCopying, TheAcidChunkIsOneBeforeTheAudioWhereverTheFileHadIt) {
  fixtures::Folder folder;
  const fs::path plain = folder / "plain.wav";
  fixtures::WriteLoop(plain, Format::Wav, {.tempo = 120, .beats = 4});
  const std::string acid = tags::AcidChunkBytes(tags::AcidChunk{.beats = 2, .tempo = 60});
  const std::string bytes = fixtures::ReadBytes(plain);
  const auto riffSized = [](std::string file) {
    const auto size = static_cast<std::uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i) {
      file[4 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i) & 0xFF);
    }
    return file;
  };
  const std::size_t data = bytes.find("data");
  const struct {
    std::string file;
    const char* why;
  } cases[] = {
      {bytes, "none"},
      {riffSized(bytes + acid), "one after the audio"},
      {riffSized(bytes.substr(0, data) + acid + bytes.substr(data) + acid), "one on each side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const fs::path path = folder / "loop.wav";
    fixtures::WriteBytes(path, c.file);
    const fs::path copy = folder / "copy.wav";
    {
      const Open file(path);
      const Open out(copy, O_RDWR | O_CREAT | O_TRUNC);
      ASSERT_EQ(
          tags::WriteTaggedCopy(FormatOf(path), file.fd, static_cast<std::int64_t>(c.file.size()),
                                copy, out.fd, tags::TagWrites{{TagPlace::Acid}, 4, 120}),
          "");
    }
    const std::string written = fixtures::ReadBytes(copy);
    const Open out(copy);
    const tags::ChunkListing listing =
        tags::ListChunks(out.fd, static_cast<std::int64_t>(written.size()));
    ASSERT_TRUE(listing.file) << listing.error;
    EXPECT_EQ(listing.file->formEnd, static_cast<std::int64_t>(written.size()));
    std::vector<std::string> ids;
    for (const tags::Chunk& chunk : listing.file->chunks) {
      ids.push_back(chunk.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"fmt ", "acid", "data"}));
    const std::optional<tags::AcidChunk> read =
        tags::ReadAcid(out.fd, *tags::FindChunk(*listing.file, "acid"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->beats, 4u);
    EXPECT_EQ(read->tempo, 120.0f);
    // The audio is the file's, byte for byte: the data chunk to its end.
    const std::string audio = bytes.substr(data);
    EXPECT_TRUE(written.substr(written.find("data")) == audio);
  }
}

}  // namespace
