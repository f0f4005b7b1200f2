// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/testing/user_tags.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace loops::testing {
namespace {

// Appends the `count` low bytes of value, lowest first: PutLittle(s, 5, 4) appends the bytes 05 00
// 00 00.
void PutLittle(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Overwrites four bytes in place; `at` + 4 must not pass the string's end.
void SetLittle(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

namespace {

const TagLib::ByteVector kCover("\x89PNG\r\n\x1a\n a cover, as far as tags go", 36);

// The same three values are written into every kind of tag, so a reader can be checked for the
// same result from any of them.
void TagAsAPersonWould(TagLib::Tag& tag) {
  tag.setTitle("Amen, slower");
  tag.setArtist(
      TagLib::String("Ren\xc3\xa9"
                     "e",
                     TagLib::String::UTF8));
  tag.setComment("chopped by hand");
}

void AddId3Picture(TagLib::ID3v2::Tag& tag) {
  // addFrame gives the frame to the tag, which deletes it.
  auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
  picture->setMimeType("image/png");
  picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  picture->setPicture(kCover);
  tag.addFrame(picture);
}

// The caller passes the result to addPicture, which takes ownership.
TagLib::FLAC::Picture* FlacPicture() {
  auto* picture = new TagLib::FLAC::Picture;
  picture->setMimeType("image/png");
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setData(kCover);
  return picture;
}

template <typename OggFile>
bool TagOgg(const std::filesystem::path& path) {
  // Vorbis and Opus files both return a XiphComment from tag(), so one template serves both.
  OggFile file(path.c_str());
  TagAsAPersonWould(*file.tag());
  file.tag()->addPicture(FlacPicture());
  return file.save();
}

// A chunk no program knows, after "fmt ", which every chunk must keep its place around.
void AddUnknownWavChunk(const std::filesystem::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  in.close();
  std::string chunk = "tmlt";
  // The size field is 5, the body is 5 bytes, and one pad byte follows, because RIFF chunks keep
  // an even length.
  PutLittle(chunk, 5, 4);
  chunk += std::string("hello\0", 6);  // with its pad byte
  // A 12-byte RIFF header, an 8-byte chunk header and a 16-byte fmt body put the end at byte 36;
  // this holds only when "fmt " comes first with a 16-byte body.
  const std::size_t fmtEnd = 12 + 8 + 16;
  bytes.insert(fmtEnd, chunk);
  // The RIFF size at offset 4 is the file's length minus 8; it grows by the 14 inserted bytes.
  SetLittle(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
  std::ofstream(wav, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

std::string AddUserTags(const std::filesystem::path& path, Format format) {
  // Formats without a case (W64, CAF) return the error from the default branch before saved is
  // read.
  bool saved = true;
  switch (format) {
    case Format::Mp3: {
      TagLib::MPEG::File file(path.c_str());
      // Passing true creates the tag when the file has none.
      TagAsAPersonWould(*file.ID3v2Tag(true));
      AddId3Picture(*file.ID3v2Tag(true));
      TagAsAPersonWould(*file.ID3v1Tag(true));
      // AllTags writes both the ID3v1 and the ID3v2 tag, StripNone keeps the other tags, and ID3v2
      // is written as version 2.3.
      saved = file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3);
      break;
    }
    case Format::Wav: {
      // The raw chunk goes in before TagLib opens the file, so TagLib's save has to carry it
      // through.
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
      saved = TagOgg<TagLib::Ogg::Vorbis::File>(path);
      break;
    case Format::OggOpus:
      saved = TagOgg<TagLib::Ogg::Opus::File>(path);
      break;
    default:
      return "no tags for this format";
  }
  return saved ? std::string() : "TagLib cannot save " + path.string();
}

}  // namespace loops::testing
