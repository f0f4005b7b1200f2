// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/loops/fixtures.h"

#include <gtest/gtest.h>
#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace fixtures {
namespace {

void PutLittle(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void PutBig(std::string& bytes, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void SetLittle(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void SetBig(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
  }
}

// Puts `chunk` before the first chunk with the id `before`, and grows the container's size.
void InsertChunk(const std::filesystem::path& path, const std::string& before,
                 const std::string& chunk, bool bigEndian) {
  std::string bytes = ReadBytes(path);
  const std::size_t at = bytes.find(before, 12);
  if (at == std::string::npos) {
    throw std::runtime_error("no " + before + " chunk in " + path.string());
  }
  bytes.insert(at, chunk);
  const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
  bigEndian ? SetBig(bytes, 4, size) : SetLittle(bytes, 4, size);
  WriteBytes(path, bytes);
}

}  // namespace

Folder::Folder() {
  static std::atomic<int> count{0};
  path_ = std::filesystem::path(testing::TempDir()) /
          ("loops-" + std::to_string(getpid()) + "-" + std::to_string(count++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteAudio(const std::filesystem::path& path, Format format, std::int64_t frames, int rate) {
  if (const std::string error = loops::testing::WriteAudio(path, format, frames, rate);
      !error.empty()) {
    throw std::runtime_error(error);
  }
}

void WriteSound(const std::filesystem::path& path, Format format, const std::vector<float>& sound) {
  if (const std::string error = loops::testing::WriteAudio(
          path, format, static_cast<std::int64_t>(sound.size()), 44100,
          [&](std::int64_t frame) { return sound[static_cast<std::size_t>(frame)]; });
      !error.empty()) {
    throw std::runtime_error(error);
  }
}

void AddAcidChunk(const std::filesystem::path& wav, int beats, float tempo) {
  std::string chunk = "acid";
  PutLittle(chunk, 24, 4);
  PutLittle(chunk, 0, 4);   // flags: a loop, no root note
  PutLittle(chunk, 60, 2);  // root note
  PutLittle(chunk, 0x8000, 2);
  PutLittle(chunk, 0, 4);
  PutLittle(chunk, static_cast<std::uint32_t>(beats), 4);
  PutLittle(chunk, 4, 2);  // meter 4/4
  PutLittle(chunk, 4, 2);
  std::uint32_t tempoBits = 0;
  std::memcpy(&tempoBits, &tempo, sizeof tempoBits);
  PutLittle(chunk, tempoBits, 4);
  InsertChunk(wav, "data", chunk, false);
}

void AddBascChunk(const std::filesystem::path& aiff, int beats) {
  std::string chunk = "basc";
  PutBig(chunk, 84, 4);
  PutBig(chunk, 1, 4);  // version
  PutBig(chunk, static_cast<std::uint32_t>(beats), 4);
  PutBig(chunk, 60, 2);  // root note
  PutBig(chunk, 3, 2);   // scale: neither
  PutBig(chunk, 4, 2);   // 4/4
  PutBig(chunk, 4, 2);
  PutBig(chunk, 0, 2);  // a loop
  chunk += std::string(84 - 18, '\0');
  InsertChunk(aiff, "SSND", chunk, true);
}

void SetTempoTag(const std::filesystem::path& path, const std::string& bpm) {
  TagLib::FileRef file(path.c_str());
  if (file.isNull()) {
    throw std::runtime_error("TagLib cannot open " + path.string());
  }
  TagLib::PropertyMap properties = file.file()->properties();
  properties.replace("BPM", TagLib::StringList(TagLib::String(bpm, TagLib::String::UTF8)));
  file.file()->setProperties(properties);
  if (!file.save()) {
    throw std::runtime_error("TagLib cannot save " + path.string());
  }
}

namespace {

const TagLib::ByteVector kCover("\x89PNG\r\n\x1a\n a cover, as far as tags go", 36);

void TagAsAPersonWould(TagLib::Tag& tag) {
  tag.setTitle("Amen, slower");
  tag.setArtist(
      TagLib::String("Ren\xc3\xa9"
                     "e",
                     TagLib::String::UTF8));
  tag.setComment("chopped by hand");
}

void AddId3Picture(TagLib::ID3v2::Tag& tag) {
  auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
  picture->setMimeType("image/png");
  picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  picture->setPicture(kCover);
  tag.addFrame(picture);
}

TagLib::FLAC::Picture* FlacPicture() {
  auto* picture = new TagLib::FLAC::Picture;
  picture->setMimeType("image/png");
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setData(kCover);
  return picture;
}

template <typename OggFile>
void TagOgg(const std::filesystem::path& path) {
  OggFile file(path.c_str());
  TagAsAPersonWould(*file.tag());
  file.tag()->addPicture(FlacPicture());
  file.save();
}

// A chunk no program knows, after "fmt ", which every chunk must keep its place around.
void AddUnknownWavChunk(const std::filesystem::path& wav) {
  std::string bytes = ReadBytes(wav);
  std::string chunk = "tmlt";
  PutLittle(chunk, 5, 4);
  chunk += std::string("hello\0", 6);  // with its pad byte
  const std::size_t fmtEnd = 12 + 8 + 16;
  bytes.insert(fmtEnd, chunk);
  SetLittle(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
  WriteBytes(wav, bytes);
}

}  // namespace

void AddUserTags(const std::filesystem::path& path, Format format) {
  bool saved = true;
  switch (format) {
    case Format::Mp3: {
      TagLib::MPEG::File file(path.c_str());
      TagAsAPersonWould(*file.ID3v2Tag(true));
      AddId3Picture(*file.ID3v2Tag(true));
      TagAsAPersonWould(*file.ID3v1Tag(true));
      saved = file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3);
      break;
    }
    case Format::Wav: {
      AddUnknownWavChunk(path);
      TagLib::RIFF::WAV::File file(path.c_str());
      TagAsAPersonWould(*file.ID3v2Tag());
      AddId3Picture(*file.ID3v2Tag());
      TagAsAPersonWould(*file.InfoTag());
      saved =
          file.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3);
      break;
    }
    case Format::Aiff: {
      TagLib::RIFF::AIFF::File file(path.c_str());
      TagAsAPersonWould(*file.tag());
      AddId3Picture(*file.tag());
      saved = file.save(TagLib::ID3v2::v3);
      break;
    }
    case Format::Flac: {
      TagLib::FLAC::File file(path.c_str());
      TagAsAPersonWould(*file.xiphComment(true));
      file.addPicture(FlacPicture());
      saved = file.save();
      break;
    }
    case Format::OggVorbis:
      TagOgg<TagLib::Ogg::Vorbis::File>(path);
      break;
    case Format::OggOpus:
      TagOgg<TagLib::Ogg::Opus::File>(path);
      break;
    default:
      throw std::runtime_error("no tags for this format in the fixtures");
  }
  if (!saved) {
    throw std::runtime_error("TagLib cannot save " + path.string());
  }
}

void WriteLoop(const std::filesystem::path& path, Format format,
               const loops::testing::DrumLoop& loop) {
  const std::vector<float> samples = loop.Samples();
  const std::string error = loops::testing::WriteAudio(
      path, format, loop.Frames(), loop.rate,
      [&](std::int64_t frame) { return samples[static_cast<std::size_t>(frame)]; });
  if (!error.empty()) {
    throw std::runtime_error(error);
  }
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace fixtures
