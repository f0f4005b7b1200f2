// SPDX-License-Identifier: GPL-3.0-or-later
// A tagged copy against its file: the copy is made with the tempo and the key alone
// changed, and a copy that lost or changed anything else is refused.

#include "tags/tag_comparison.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tags/riff_chunks.h"
#include "tags/tag_copying.h"
#include "tags/tag_reading.h"
#include "tests/loops/fixtures.h"
#include "tests/tags/open_file.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;
using tags::TagPlace;

using tag_fixtures::FormatOf;
using tag_fixtures::Open;

// The file's copy with the tempo and the key written as a tagging run writes them, then
// `spoil` done to it; what CompareCopy says of it.
std::optional<std::string> CompareSpoiled(const fs::path& path,
                                          const std::function<void(const fs::path&)>& spoil) {
  // The format is found from the file's bytes, not from its extension.
  const loops::AudioFormat& format = FormatOf(path);
  // Every place this format can hold tags.
  const auto written = tags::TagsOf(format.id).Places();
  const std::vector<TagPlace> places(written.begin(), written.end());
  // The same places for both values, with 4, 120 and the key A minor, pitch 9.
  const tags::TagWrites writes{places, 4, 120, places, loops::Key{9, loops::Mode::Minor}};
  // Kept beside the file with the same extension, which SetId3Title uses to choose how to open the
  // copy.
  const fs::path copy = path.parent_path() / ("copy" + path.extension().string());
  {
    const Open file(path);
    const Open out(copy, O_RDWR | O_CREAT | O_TRUNC);
    EXPECT_EQ(tags::WriteTaggedCopy(format, file.fd, static_cast<std::int64_t>(fs::file_size(path)),
                                    copy, out.fd, writes),
              "");
  }
  spoil(copy);
  const Open file(path);
  const Open out(copy);
  // Both files are opened afresh, so the comparison reads what spoil left on disk.
  return tags::CompareCopy(format, file.fd, out.fd, writes);
}

// Flips the lowest bit of one byte, a change no format could call unchanged.
void FlipByteAt(const fs::path& path, std::size_t at) {
  std::string bytes = fixtures::ReadBytes(path);
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  fixtures::WriteBytes(path, bytes);
}

// The byte in the middle of the chunk with this id.
std::size_t InChunk(const fs::path& path, std::string_view id) {
  // The chunk's data offset plus half its size: data starting at 44 and holding 1000 bytes gives
  // 544. A missing chunk fails the test and gives 0.
  const Open file(path);
  const tags::ChunkListing listing =
      tags::ListChunks(file.fd, static_cast<std::int64_t>(fs::file_size(path)));
  const tags::Chunk* chunk = listing.file ? tags::FindChunk(*listing.file, id) : nullptr;
  EXPECT_NE(chunk, nullptr) << id;
  return chunk == nullptr ? 0 : static_cast<std::size_t>(chunk->DataOffset() + chunk->size / 2);
}

void SetId3Title(const fs::path& path, const char* title) {
  // An MP3 gets an ID3v2 tag made if it has none; both kinds are saved as ID3v2.3, stripping no
  // other tag.
  if (path.extension() == ".mp3") {
    TagLib::MPEG::File file(path.c_str());
    file.ID3v2Tag(true)->setTitle(title);
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
  } else {
    TagLib::RIFF::WAV::File file(path.c_str());
    file.ID3v2Tag()->setTitle(title);
    file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
  }
}

TEST(TagComparison, ACopyThatLostOrChangedAnythingButTheTempoIsRefused) {
  fixtures::Folder folder;
  // A loop with user tags added, for the copy to keep unchanged.
  const auto tagged = [&](Format format, const char* name) {
    const fs::path path = folder / name;
    fixtures::WriteLoop(path, format, {.tempo = 120, .beats = 4});
    fixtures::AddUserTags(path, format);
    return path;
  };
  const fs::path wav = tagged(Format::Wav, "a.wav");
  const fs::path aiff = tagged(Format::Aiff, "a.aiff");
  const fs::path mp3 = tagged(Format::Mp3, "a.mp3");
  const fs::path flac = tagged(Format::Flac, "a.flac");
  // path refers to the files above, which outlive the table.
  const struct {
    const fs::path& path;
    std::function<void(const fs::path&)> spoil;
    const char* why;
  } cases[] = {
      {wav, [&](const fs::path& copy) { FlipByteAt(copy, InChunk(copy, "data")); },
       "a WAV's audio changed"},
      {wav, [&](const fs::path& copy) { FlipByteAt(copy, InChunk(copy, "tmlt")); },
       "a WAV chunk of no known kind changed"},
      {wav,
       [&](const fs::path& copy) {
         // Renamed to an id a tag writer rewrites: to the comparison, the chunk is gone.
         std::string bytes = fixtures::ReadBytes(copy);
         // Only the id changes; the size and the data stay where they were.
         bytes.replace(bytes.find("tmlt"), 4, "id3 ");
         fixtures::WriteBytes(copy, bytes);
       },
       "a WAV chunk lost"},
      {wav, [](const fs::path& copy) { SetId3Title(copy, "Another"); }, "a WAV's ID3 frame"},
      {aiff, [&](const fs::path& copy) { FlipByteAt(copy, InChunk(copy, "SSND")); },
       "an AIFF's audio changed"},
      {mp3, [](const fs::path& copy) { SetId3Title(copy, "Another"); }, "an MP3's ID3 frame"},
      {flac,
       [](const fs::path& copy) {
         TagLib::FLAC::File file(copy.c_str());
         // The true argument replaces any TITLE already there.
         file.xiphComment()->addField("TITLE", "Another", true);
         file.save();
       },
       "a FLAC's Vorbis field"},
      {flac,
       [](const fs::path& copy) {
         TagLib::FLAC::File file(copy.c_str());
         // Removes whatever pictures the FLAC holds.
         file.removePictures();
         file.save();
       },
       "a FLAC's picture lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // An untouched copy must first compare as equal, so that the refusal on the next line comes
    // from the spoil and not from the copying.
    EXPECT_EQ(CompareSpoiled(c.path, [](const fs::path&) {}), std::nullopt);
    EXPECT_NE(CompareSpoiled(c.path, c.spoil), std::nullopt);
  }
}

}  // namespace
