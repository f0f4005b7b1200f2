// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/coded_audio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <unistd.h>

#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;

// The two files' coded audio compared, as the table of formats says for the first.
std::optional<std::string> Compare(const fs::path& a, const fs::path& b) {
  const int fd = open(a.c_str(), O_RDONLY);
  const int copyFd = open(b.c_str(), O_RDONLY);
  const loops::AudioFormat* format =
      loops::FormatOfHead(fixtures::ReadBytes(a).substr(0, loops::kHeadBytes));
  EXPECT_NE(format, nullptr);
  auto difference = tags::CompareCodedAudio(*format, fd, copyFd);
  close(fd);
  close(copyFd);
  return difference;
}

// A comment long enough that the header packets take more pages, and the audio's pages
// are numbered anew.
void TagAtLength(const fs::path& path) {
  TagLib::FileRef file(path.c_str());
  TagLib::PropertyMap properties = file.file()->properties();
  properties.replace("COMMENT", TagLib::StringList(TagLib::String(std::string(150000, 'x'))));
  properties.replace("BPM", TagLib::StringList("120"));
  file.file()->setProperties(properties);
  // An MP3's own save(), as ours, writes only the ID3v2 tag; FileRef's would add an ID3v1
  // tag at the end, which is no audio but is compared with it.
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file.file())) {
    ASSERT_TRUE(mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
  } else {
    ASSERT_TRUE(file.save());
  }
}

TEST(CodedAudio, TagsChangeNothingOfItAndAByteOfAudioIsFound) {
  const struct {
    Format format;
    const char* extension;
  } cases[] = {{Format::Flac, "flac"},
               {Format::Mp3, "mp3"},
               {Format::OggVorbis, "ogg"},
               {Format::OggOpus, "opus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    fixtures::Folder folder;
    const fs::path file = folder / (std::string("a.") + c.extension);
    fixtures::WriteLoop(
        file, c.format,
        {.tempo = 120, .beats = 4, .rate = c.format == Format::OggOpus ? 48000 : 44100});
    const fs::path tagged = folder / (std::string("b.") + c.extension);
    fs::copy_file(file, tagged);
    TagAtLength(tagged);
    EXPECT_EQ(Compare(file, tagged), std::nullopt);

    std::string bytes = fixtures::ReadBytes(tagged);
    bytes[bytes.size() - 20] = static_cast<char>(bytes[bytes.size() - 20] ^ 1);
    fixtures::WriteBytes(tagged, bytes);
    EXPECT_NE(Compare(file, tagged), std::nullopt);
  }
}

TEST(CodedAudio, AnOggPageWithAWrongChecksumIsFound) {
  fixtures::Folder folder;
  fixtures::WriteLoop(folder / "a.ogg", Format::OggVorbis, {.tempo = 120, .beats = 4});
  fs::copy_file(folder / "a.ogg", folder / "b.ogg");
  TagAtLength(folder / "b.ogg");
  std::string bytes = fixtures::ReadBytes(folder / "b.ogg");
  const std::size_t lastPage = bytes.rfind("OggS");
  bytes[lastPage + 22] = static_cast<char>(bytes[lastPage + 22] ^ 1);
  fixtures::WriteBytes(folder / "b.ogg", bytes);
  EXPECT_EQ(Compare(folder / "a.ogg", folder / "b.ogg"),
            "A page of the copy fails its Ogg checksum.");
}

}  // namespace
