// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_comparison.h"

#include <algorithm>
#include <vector>

#include "loops/file_bytes.h"
#include "loops/tag_blocks.h"
#include "tags/coded_audio.h"
#include "tags/riff_chunks.h"
#include "tags/tag_reading.h"

namespace tags {
namespace {

using loops::SameBytesAt;
using loops::SizeOf;

// Chunks that hold an ID3v2 tag, compared by their frames.
constexpr std::string_view kId3Chunks[] = {"ID3 ", "id3 "};

// Every chunk but the tags' places, byte for byte and in order; the audio among them.
std::optional<std::string> CompareChunks(int fd, int copyFd, bool acidWritten) {
  // Both files are listed anew. If either cannot be listed, the original included, the same
  // sentence is returned.
  const ChunkListing old = ListChunks(fd, SizeOf(fd));
  const ChunkListing copy = ListChunks(copyFd, SizeOf(copyFd));
  if (!old.file || !copy.file) {
    return "The copy's chunks cannot be read.";
  }
  // ID3 chunks in either case are left out. The acid chunk is left out only when it was written,
  // so an unwritten acid chunk must match byte for byte.
  auto kept = [&](const Chunk& chunk) {
    const bool id3 =
        std::find(std::begin(kId3Chunks), std::end(kId3Chunks), chunk.id) != std::end(kId3Chunks);
    return !id3 && !(acidWritten && chunk.id == kAcidId);
  };
  std::vector<const Chunk*> oldKept;
  std::vector<const Chunk*> copyKept;
  for (const Chunk& chunk : old.file->chunks) {
    if (kept(chunk)) {
      oldKept.push_back(&chunk);
    }
  }
  for (const Chunk& chunk : copy.file->chunks) {
    if (kept(chunk)) {
      copyKept.push_back(&chunk);
    }
  }
  // The counts must agree before the lists are paired by index, which also makes any reordering of
  // chunks a difference.
  if (oldKept.size() != copyKept.size()) {
    return "The copy does not have the file's chunks.";
  }
  for (std::size_t i = 0; i < oldKept.size(); ++i) {
    const Chunk& a = *oldKept[i];
    const Chunk& b = *copyKept[i];
    // The ids and sizes must agree before SameBytesAt compares a.size bytes of each. Pad bytes are
    // not compared.
    if (a.id != b.id || a.size != b.size ||
        !SameBytesAt(fd, a.DataOffset(), copyFd, b.DataOffset(), a.size)) {
      return "The copy's \"" + PrintableId(a.id) + "\" chunk differs from the file's.";
    }
  }
  return std::nullopt;
}

loops::FileTags FileTagsOf(const loops::AudioFormat& format, int fd) {
  return loops::FindFileTags(
      format.id,
      [fd](std::int64_t offset, std::size_t count) { return loops::BytesAt(fd, offset, count); },
      SizeOf(fd));
}

// A file's one ID3v2 tag: its version and its frames but those written; nothing without one.
struct Id3Kept {
  int version = 0;
  std::vector<loops::Id3Frame> frames;
  bool operator==(const Id3Kept&) const = default;
};

// Only the first ID3v2 tag is parsed. The tempo and key frames are dropped only where that place
// is written, so an unwritten tempo frame must still match.
std::optional<Id3Kept> Id3But(const loops::FileTags& tags, const TagWrites& writes) {
  if (tags.id3.empty()) {
    return std::nullopt;
  }
  const loops::Id3Tag tag = loops::ParseId3Tag(tags.id3.front().bytes);
  // The version is part of the equality, so a copy whose tag has another version differs.
  Id3Kept kept{tag.version, {}};
  for (const loops::Id3Frame& frame : tag.frames) {
    const bool written = (writes.Tempo(TagPlace::Id3) && frame.id == kTempoFrame) ||
                         (writes.Key(TagPlace::Id3) && frame.id == kKeyFrame);
    if (!written) {
      kept.frames.push_back(frame);
    }
  }
  return kept;
}

// A file's one Vorbis comment: its vendor, its fields but those written, by name (a tag
// library keeps them grouped by name, each name's in order), and what follows them.
struct CommentKept {
  std::string vendor;
  std::vector<std::string> fields;
  std::string tail;
  bool operator==(const CommentKept&) const = default;
};

std::optional<CommentKept> CommentBut(const loops::AudioFormat& format, const loops::FileTags& tags,
                                      const TagWrites& writes) {
  if (tags.comments.empty()) {
    return std::nullopt;
  }
  const loops::VorbisComment comment = loops::ParseVorbisComment(tags.comments.front().bytes);
  // Where OpusPadding accepts the tail, it is compared as empty, so a different amount of such
  // padding is no difference.
  CommentKept kept{comment.vendor, {}, OpusPadding(format, comment.tail) ? "" : comment.tail};
  for (const std::string& field : comment.fields) {
    const bool written =
        (writes.Tempo(TagPlace::Vorbis) && loops::FieldValue(field, kTempoField)) ||
        (writes.Key(TagPlace::Vorbis) && loops::FieldValue(field, kKeyField));
    if (!written) {
      kept.fields.push_back(field);
    }
  }
  // A field's name is its text before '=', or the whole field when there is none. The stable sort
  // keeps each name's fields in order: B=1, A=2, B=0 becomes A=2, B=1, B=0.
  const auto name = [](const std::string& field) { return field.substr(0, field.find('=')); };
  std::stable_sort(kept.fields.begin(), kept.fields.end(),
                   [&](const std::string& a, const std::string& b) { return name(a) < name(b); });
  return kept;
}

std::optional<std::string> CompareTags(const loops::AudioFormat& format, int fd, int copyFd,
                                       const TagWrites& writes) {
  const loops::FileTags tags = FileTagsOf(format, fd);
  const loops::FileTags copyTags = FileTagsOf(format, copyFd);
  const FormatTags& places = tags::TagsOf(format.id);
  if (places.Keeps(TagPlace::Id3)) {
    const std::optional<Id3Kept> kept = Id3But(tags, writes);
    const std::optional<Id3Kept> copyKept = Id3But(copyTags, writes);
    // A new tag holds nothing but what was written.
    const bool same = kept ? copyKept == kept : !copyKept || copyKept->frames.empty();
    // A copy with more than one ID3v2 tag differs even when its first tag matches.
    if (!same || copyTags.id3.size() > 1) {
      return "The copy's ID3v2 frames differ from the file's.";
    }
  }
  if (places.Keeps(TagPlace::Vorbis)) {
    const std::optional<CommentKept> kept = CommentBut(format, tags, writes);
    const std::optional<CommentKept> copyKept = CommentBut(format, copyTags, writes);
    const bool same = kept ? copyKept == kept : !copyKept || copyKept->fields.empty();
    if (!same || copyTags.comments.size() > 1) {
      return "The copy's Vorbis comment differs from the file's.";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CompareCopy(const loops::AudioFormat& format, int fd, int copyFd,
                                       const TagWrites& writes) {
  // Chunk formats are compared chunk by chunk, and the others by their coded audio. The acid chunk
  // is skipped only when any acid write was made.
  std::optional<std::string> difference =
      tags::TagsOf(format.id).check == AudioCheck::Chunks
          ? CompareChunks(fd, copyFd, writes.Any(TagPlace::Acid))
          : CompareCodedAudio(format, fd, copyFd);
  // An audio difference is returned on its own; the tags are then not compared.
  return difference ? difference : CompareTags(format, fd, copyFd, writes);
}

}  // namespace tags
