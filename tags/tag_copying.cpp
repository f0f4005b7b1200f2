// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_copying.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "loops/file_bytes.h"
#include "tags/riff_chunks.h"
#include "tags/tag_reading.h"

namespace tags {
namespace {

using loops::AudioFormat;
using loops::ErrnoSentence;
using loops::FormatId;
using loops::SizeOf;

// Chunks that hold an ID3v2 tag; TagLib reads either spelling and writes "ID3 ".
constexpr std::string_view kId3Chunks[] = {"ID3 ", "id3 "};

// True when `place` appears at least once in `places`; a plain linear search, false for an empty
// list.
bool Has(const std::vector<TagPlace>& places, TagPlace place) {
  return std::find(places.begin(), places.end(), place) != places.end();
}

// The ID3v2 tag of an MP3, WAV or AIFF file, through the file's own TagLib class; the
// class's object lives as long as the tag is used.
struct Id3File {
  // Owns the TagLib object that `tag` points into, so `tag` is usable only while this pointer
  // still holds that object.
  std::unique_ptr<TagLib::File> file;
  TagLib::ID3v2::Tag* tag = nullptr;  // nothing where the file has none (and create is off)
};

// Opens `path` through the TagLib class that matches `format.id`, without reading audio properties
// (the `false` argument). `tag` is set only where the file is valid and either already has an
// ID3v2 tag or `create` asks for one. Any other format returns both members empty. An invalid file
// keeps `file` set and leaves `tag` null, so callers test `tag` alone.
Id3File OpenId3(const AudioFormat& format, const std::string& path, bool create) {
  Id3File opened;
  switch (format.id) {
    case FormatId::Mp3: {
      auto* mpeg = new TagLib::MPEG::File(path.c_str(), false);
      opened.file.reset(mpeg);
      if (mpeg->isValid() && (create || mpeg->hasID3v2Tag())) {
        // With `true`, an empty tag is made where the file has none; this line is reached only
        // when `create` is set or a tag exists.
        opened.tag = mpeg->ID3v2Tag(true);
      }
      break;
    }
    case FormatId::Wav: {
      auto* wav = new TagLib::RIFF::WAV::File(path.c_str(), false);
      opened.file.reset(wav);
      if (wav->isValid() && (create || wav->hasID3v2Tag())) {
        opened.tag = wav->ID3v2Tag();
      }
      break;
    }
    case FormatId::Aiff: {
      auto* aiff = new TagLib::RIFF::AIFF::File(path.c_str(), false);
      opened.file.reset(aiff);
      if (aiff->isValid() && (create || aiff->hasID3v2Tag())) {
        opened.tag = aiff->tag();
      }
      break;
    }
    default:
      break;
  }
  return opened;
}

// The Vorbis comment of a FLAC or Ogg file, the same way.
struct XiphFile {
  std::unique_ptr<TagLib::File> file;
  TagLib::Ogg::XiphComment* comment = nullptr;
};

// Opens FLAC, Ogg Vorbis and Ogg Opus files the same way as OpenId3. For FLAC, `create` is passed
// on to `xiphComment`. The Ogg classes' `tag()` is taken as it is, whatever `create` says. Other
// formats return both members empty.
XiphFile OpenXiph(const AudioFormat& format, const std::string& path, bool create) {
  XiphFile opened;
  switch (format.id) {
    case FormatId::Flac: {
      auto* flac = new TagLib::FLAC::File(path.c_str(), false);
      opened.file.reset(flac);
      if (flac->isValid()) {
        opened.comment = flac->xiphComment(create);
      }
      break;
    }
    case FormatId::OggVorbis: {
      auto* vorbis = new TagLib::Ogg::Vorbis::File(path.c_str(), false);
      opened.file.reset(vorbis);
      if (vorbis->isValid()) {
        opened.comment = vorbis->tag();
      }
      break;
    }
    case FormatId::OggOpus: {
      auto* opus = new TagLib::Ogg::Opus::File(path.c_str(), false);
      opened.file.reset(opus);
      if (opus->isValid()) {
        opened.comment = opus->tag();
      }
      break;
    }
    default:
      break;
  }
  return opened;
}

// Loops until every byte is written, because `write` may take only part of the buffer. An
// interrupted call (EINTR) is retried, and any other failure becomes a sentence. A `count` of 0
// returns at once. An empty string means success.
std::string WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = write(fd, bytes, count);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0) {
      return ErrnoSentence("The copy cannot be written", errno);
    }
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return {};
}

// Appends bytes [from, to) of `fd` to `copyFd`.
std::string CopyRange(int fd, int copyFd, std::int64_t from, std::int64_t to) {
  // One block-sized buffer is reused for every read, so memory stays bounded however long the
  // range is.
  std::vector<char> block(loops::kBlockBytes);
  while (from < to) {
    // Asks for the rest of the range or one block, whichever is less. For a range three and a half
    // blocks long, the last read asks for half a block.
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(to - from, loops::kBlockBytes));
    // Reads at an explicit offset, so the position of `fd` is neither used nor moved.
    const std::int64_t got = loops::ReadAt(fd, block.data(), want, from);
    if (got < 0) {
      return ErrnoSentence("It cannot be read", errno);
    }
    // Zero bytes before `to` means the file ended earlier than the caller's `size` said.
    if (got == 0) {
      return "It became shorter while it was copied.";
    }
    if (std::string error = WriteAll(copyFd, block.data(), static_cast<std::size_t>(got));
        !error.empty()) {
      return error;
    }
    // Advances by the bytes actually read, which may be fewer than `want`.
    from += got;
  }
  return {};
}

// The WAV copy with a new acid chunk before the audio: every other chunk as it was, any
// acid chunk it had replaced (keeping the fields no one documents), the RIFF size grown.
std::string CopyWithAcid(int fd, std::int64_t size, int copyFd, const TagWrites& writes) {
  // Failing to parse the source's RIFF chunk list ends the copy with the listing's own error.
  const ChunkListing listing = ListChunks(fd, size);
  if (!listing.file) {
    return listing.error;
  }
  const Chunk* data = FindChunk(*listing.file, "data");
  if (data == nullptr) {
    return "It has no \"data\" chunk.";
  }
  // Only the first acid chunk's fields seed the new chunk, falling back to defaults where it
  // cannot be read. Every acid chunk is collected so that all of them are dropped from the copy.
  AcidChunk acid;
  std::vector<const Chunk*> oldAcids;
  for (const Chunk& chunk : listing.file->chunks) {
    if (chunk.id == kAcidId) {
      if (oldAcids.empty()) {
        acid = ReadAcid(fd, chunk).value_or(AcidChunk{});
      }
      oldAcids.push_back(&chunk);
    }
  }
  // A tempo write clears the one-shot flag and sets the beats and the tempo together.
  if (writes.Tempo(TagPlace::Acid)) {
    acid.flags &= ~AcidChunk::kOneShot;
    acid.beats = static_cast<std::uint32_t>(writes.beats);
    acid.tempo = static_cast<float>(writes.tempo);
  }
  // A key write sets the root-note flag along with the note itself.
  if (writes.Key(TagPlace::Acid) && writes.key) {
    acid.flags |= AcidChunk::kRootNote;
    acid.rootNote = static_cast<std::uint16_t>(AcidRootNote(*writes.key));
  }
  const std::string acidBytes = AcidChunkBytes(acid);

  // The ranges kept, in order, with the new chunk going in at the audio's start.
  std::int64_t from = 0;
  // The net change in length from the new chunk's bytes, less every old acid chunk that is
  // dropped. It is needed for the RIFF size at the end.
  std::int64_t grown = static_cast<std::int64_t>(acidBytes.size());
  // Captures `from` by reference, so each call copies from wherever the previous skip left off.
  auto copyUpTo = [&](std::int64_t to) { return CopyRange(fd, copyFd, from, to); };
  // First pass: acid chunks before the audio are skipped by copying up to each one and resuming at
  // its end. For example, a 32-byte chunk at offset 36 copies [0,36), sets `from` to 68 and takes
  // 32 off `grown`. This relies on the listing giving chunks in file order.
  for (const Chunk* old : oldAcids) {
    if (old->offset < data->offset) {
      if (std::string error = copyUpTo(old->offset); !error.empty()) {
        return error;
      }
      from = old->End();
      grown -= old->End() - old->offset;
    }
  }
  // The rest up to the data chunk is copied, then the new acid bytes, so the new chunk lands right
  // before the audio.
  if (std::string error = copyUpTo(data->offset); !error.empty()) {
    return error;
  }
  if (std::string error = WriteAll(copyFd, acidBytes.data(), acidBytes.size()); !error.empty()) {
    return error;
  }
  // Second pass: acid chunks after the audio. A chunk whose stated end runs past the file is
  // clamped to `size`, so `grown` loses only the bytes that were really there.
  from = data->offset;
  for (const Chunk* old : oldAcids) {
    if (old->offset > data->offset) {
      if (std::string error = copyUpTo(old->offset); !error.empty()) {
        return error;
      }
      from = std::min(old->End(), size);
      grown -= from - old->offset;
    }
  }
  if (std::string error = copyUpTo(size); !error.empty()) {
    return error;
  }
  // The RIFF size counts everything after its 8-byte header. With `formEnd` 1000, a 32-byte new
  // chunk and no old one, this gives 992 + 32 = 1024.
  const std::int64_t formSize = listing.file->formEnd - 8 + grown;
  // The RIFF size field is 32 bits, so a larger copy cannot be described.
  if (formSize > 0xFFFFFFFFLL) {
    return "The copy would be too long for a RIFF file.";
  }
  const auto formSize32 = static_cast<std::uint32_t>(formSize);
  // RIFF stores the size little-endian, lowest byte first.
  const unsigned char sizeBytes[4] = {static_cast<unsigned char>(formSize32 & 0xFF),
                                      static_cast<unsigned char>(formSize32 >> 8 & 0xFF),
                                      static_cast<unsigned char>(formSize32 >> 16 & 0xFF),
                                      static_cast<unsigned char>(formSize32 >> 24 & 0xFF)};
  // Patches the size field at offset 4, just after "RIFF", once the copy is complete and `grown`
  // is known. `pwrite` leaves the descriptor's position alone.
  if (pwrite(copyFd, sizeBytes, sizeof sizeBytes, 4) != static_cast<ssize_t>(sizeof sizeBytes)) {
    return ErrnoSentence("The copy cannot be written", errno);
  }
  return {};
}

std::string SetId3(const AudioFormat& format, const std::string& copyPath,
                   const TagWrites& writes) {
  // Opens the copy on disk by path with `create` on, so a file without a tag gets one.
  Id3File id3 = OpenId3(format, copyPath, true);
  if (id3.tag == nullptr) {
    return "TagLib cannot read the copy's tags.";
  }
  // A tag that is v2.3 stays v2.3; TagLib writes no v2.2, so such a tag and a new one
  // become v2.4.
  const bool hadTag = id3.tag->header() != nullptr && !id3.tag->isEmpty();
  const auto version =
      hadTag && id3.tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
  // Removes every frame with this id and adds a single Latin-1 text frame, so duplicates collapse
  // into one. The tag takes ownership of the new frame.
  const auto replace = [&](std::string_view name, const std::string& text) {
    const TagLib::ByteVector id(name.data(), static_cast<unsigned int>(name.size()));
    id3.tag->removeFrames(id);
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::Latin1);
    frame->setText(text);
    id3.tag->addFrame(frame);
  };
  if (writes.Tempo(TagPlace::Id3)) {
    replace(kTempoFrame, TempoText(TagPlace::Id3, writes.tempo));
  }
  if (writes.Key(TagPlace::Id3) && writes.key) {
    replace(kKeyFrame, KeyTagText(*writes.key));
  }
  // TagLib's plain save() would move WAV's LIST chunk, add an ID3v1 tag and make v2.3 into
  // v2.4: only the ID3v2 tag is written, nothing stripped or duplicated.
  bool saved = false;
  // Each cast matches the class OpenId3 created for the same `format.id`. The last branch is
  // reached only for AIFF, since other formats get no tag and return earlier.
  if (format.id == FormatId::Mp3) {
    saved = static_cast<TagLib::MPEG::File*>(id3.file.get())
                ->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version,
                       TagLib::File::DoNotDuplicate);
  } else if (format.id == FormatId::Wav) {
    saved = static_cast<TagLib::RIFF::WAV::File*>(id3.file.get())
                ->save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, version);
  } else {
    saved = static_cast<TagLib::RIFF::AIFF::File*>(id3.file.get())->save(version);
  }
  return saved ? std::string() : "TagLib could not save the copy's ID3v2 tag.";
}

// TagLib names a WAV's ID3 chunk "ID3 ", where ExifTool and others look for "id3 " only:
// the chunk keeps the file's spelling, and a new one takes the one every reader knows.
std::string SpellId3ChunkAsBefore(int fd, std::int64_t size, int copyFd) {
  // If the source already had an "ID3 " chunk, that spelling is kept and nothing changes. A source
  // whose listing fails counts as having none.
  const ChunkListing old = ListChunks(fd, size);
  if (old.file && FindChunk(*old.file, kId3Chunks[0]) != nullptr) {
    return {};
  }
  // The copy is listed after TagLib's save, so the chunk found here is the one TagLib wrote.
  const ChunkListing copy = ListChunks(copyFd, SizeOf(copyFd));
  const Chunk* chunk = copy.file ? FindChunk(*copy.file, kId3Chunks[0]) : nullptr;
  if (chunk == nullptr) {
    return "TagLib wrote no ID3 chunk into the copy.";
  }
  const std::string_view spelling = kId3Chunks[1];
  // Overwrites only the 4-byte chunk id in place; the size and every other byte stay where they
  // are.
  if (pwrite(copyFd, spelling.data(), spelling.size(), static_cast<off_t>(chunk->offset)) !=
      static_cast<ssize_t>(spelling.size())) {
    return ErrnoSentence("The copy cannot be written", errno);
  }
  return {};
}

std::string SetVorbis(const AudioFormat& format, const std::string& copyPath,
                      const TagWrites& writes) {
  XiphFile xiph = OpenXiph(format, copyPath, true);
  if (xiph.comment == nullptr) {
    return "TagLib cannot read the copy's Vorbis comment.";
  }
  if (writes.Tempo(TagPlace::Vorbis)) {
    // With `true`, every existing value of the field is replaced by this one.
    xiph.comment->addField(std::string(kTempoField), TempoText(TagPlace::Vorbis, writes.tempo),
                           true);
  }
  if (writes.Key(TagPlace::Vorbis) && writes.key) {
    xiph.comment->addField(std::string(kKeyField), KeyTagText(*writes.key), true);
  }
  // The Vorbis comment is saved through the file's own `save()`, whichever of the three classes it
  // is.
  return xiph.file->save() ? std::string() : "TagLib could not save the copy's Vorbis comment.";
}

}  // namespace

// True when `place` is among the tempo's places; whether the tempo has a value is not checked.
bool TagWrites::Tempo(TagPlace place) const {
  return Has(tempoPlaces, place);
}

// Needs both a key and the place listed, so an empty `key` makes every place false.
bool TagWrites::Key(TagPlace place) const {
  return key.has_value() && Has(keyPlaces, place);
}

// The bytes come first: either spliced with an acid chunk or copied whole. Then TagLib reopens the
// copy by `copyPath` and rewrites its tag in place, while `copyFd` stays open for the RIFF
// fix-ups. ID3 writes take precedence, so a Vorbis write happens only where no ID3 write is asked
// for.
std::string WriteTaggedCopy(const AudioFormat& format, int fd, std::int64_t size,
                            const std::string& copyPath, int copyFd, const TagWrites& writes) {
  std::string error = writes.Any(TagPlace::Acid) ? CopyWithAcid(fd, size, copyFd, writes)
                                                 : CopyRange(fd, copyFd, 0, size);
  if (!error.empty()) {
    return error;
  }
  if (writes.Any(TagPlace::Id3)) {
    error = SetId3(format, copyPath, writes);
    // The WAV respelling runs after TagLib's save, because that save is what writes the chunk
    // being renamed.
    if (error.empty() && format.id == FormatId::Wav) {
      error = SpellId3ChunkAsBefore(fd, size, copyFd);
    }
  } else if (writes.Any(TagPlace::Vorbis)) {
    error = SetVorbis(format, copyPath, writes);
  }
  return error;
}

}  // namespace tags
