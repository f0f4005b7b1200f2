// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/field_number.h"
#include "loops/beat_count.h"
#include "loops/file_bytes.h"
#include "loops/tag_blocks.h"
#include "tags/riff_chunks.h"

namespace tags {
namespace {

using loops::FormatId;

// Why a tag a writer rewrites would not come back the same, or empty.
std::string Unkeepable(const AudioFormat& format, const loops::FileTags& blocks) {
  // A problem met while finding the blocks is returned first, so no block is parsed when the list
  // of blocks is already in doubt.
  if (!blocks.problem.empty()) {
    return blocks.problem;
  }
  // Two or more ID3 blocks end the check here, so the loop below only ever sees zero or one block.
  if (blocks.id3.size() > 1) {
    return "It has " + std::to_string(blocks.id3.size()) +
           " ID3 chunks, of which a tag library keeps one.";
  }
  for (const loops::TagBlock& block : blocks.id3) {
    const loops::Id3Tag tag = loops::ParseId3Tag(block.bytes);
    if (!tag.problem.empty()) {
      return tag.problem;
    }
    // Version 2 is ID3v2.2, and rewriting it would change the version of every frame; a parse
    // problem is returned as it stands.
    if (tag.version == 2) {
      return "Its ID3v2.2 tag would be written anew as v2.4, every frame of it.";
    }
  }
  // Vorbis comment blocks follow the same rule as ID3: more than one is refused before any of them
  // is parsed.
  if (blocks.comments.size() > 1) {
    return "It has " + std::to_string(blocks.comments.size()) +
           " Vorbis comment blocks, which a tag library merges into one.";
  }
  for (const loops::TagBlock& block : blocks.comments) {
    const loops::VorbisComment comment = loops::ParseVorbisComment(block.bytes);
    if (!comment.problem.empty()) {
      return comment.problem;
    }
    for (const std::string& field : comment.fields) {
      // With no '=', find gives npos and substr keeps the whole field as the name. A name fails if
      // it has any letter from 'a' to 'z'; digits and other characters pass. For example,
      // "bpm=120" is reported with the name "bpm", while "BPM=120" passes. The name is cut to 40
      // characters in the message.
      const std::string_view name = std::string_view(field).substr(0, field.find('='));
      const bool capitals =
          std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (field.find('=') == std::string::npos || !capitals) {
        return "Its Vorbis comment has a field named other than in capitals (\"" +
               std::string(name.substr(0, 40)) + "\"), which a tag library renames.";
      }
    }
    // A FLAC block ends with the fields, a Vorbis header with its framing bit, an Opus
    // header perhaps with padding (RFC 7845: binary data whose first byte's lowest bit is
    // clear); what else follows, data an Opus header's editors are to keep among it, a tag
    // library drops.
    const std::string_view end = format.id == FormatId::OggVorbis ? "\x01" : "";
    // The tail must equal the expected ending exactly: the single byte for Ogg Vorbis, nothing for
    // other formats. Opus padding is the one exception. For example, a FLAC comment with 3
    // trailing bytes is reported as "followed by 3 bytes".
    if (comment.tail != end && !OpusPadding(format, comment.tail)) {
      return "Its Vorbis comment is followed by " + std::to_string(comment.tail.size()) +
             " bytes of other data, which a tag library drops.";
    }
  }
  // An empty string means a rewrite would keep every tag as it is.
  return {};
}

}  // namespace

// The format is found from the first kHeadBytes bytes. Both pointers are set only on success; each
// error leaves them null.
TaggableFile TaggableFormatOf(int fd) {
  const AudioFormat* format = loops::FormatOfHead(loops::BytesAt(fd, 0, loops::kHeadBytes));
  if (format == nullptr) {
    return {nullptr, nullptr, "It is not a " + loops::FormatNames(" or ") + " file."};
  }
  const FormatTags& places = TagsOf(format->id);
  if (!places.Tagged()) {
    return {nullptr, nullptr, "Tags are not written into " + std::string(format->name) + " files."};
  }
  return {format, &places, {}};
}

// Tempos are read in this order: acid chunks, then ID3 frames, then Vorbis fields. The keys follow
// the same order, and `unkeepable` is worked out last from the same blocks.
TempoTags ReadTempoTags(const AudioFormat& format, int fd, double seconds) {
  TempoTags held;
  const FormatTags& places = TagsOf(format.id);
  if (places.Keeps(TagPlace::Acid)) {
    const ChunkListing listing = ListChunks(fd, loops::SizeOf(fd));
    // A failed read goes in `error`, which the caller treats as failure. Chunks that were read but
    // could not be listed as they are go in `unkeepable`, the fourth field, with both lists empty.
    if (!listing.file && listing.readFailed) {
      return {{}, listing.error};
    }
    if (!listing.file) {
      return {{}, {}, {}, listing.error + " Its chunks could not be kept as they are."};
    }
    for (const Chunk& chunk : listing.file->chunks) {
      if (chunk.id != kAcidId) {
        continue;
      }
      // Every acid chunk is read; one that ReadAcid rejects is passed over without a message.
      if (const std::optional<AcidChunk> acid = ReadAcid(fd, chunk)) {
        std::optional<double> beats;
        // The chunk's own beat count wins when it is positive. Otherwise the count comes from a
        // usable tempo and `seconds`, and with neither it is left empty.
        if (acid->beats > 0) {
          beats = acid->beats;
        } else if (const auto tempo = loops::UsableTempo(static_cast<double>(acid->tempo))) {
          beats = loops::BeatsAtTempo(seconds, *tempo);
        }
        held.tempos.push_back(
            {TagPlace::Acid, TempoText(TagPlace::Acid, static_cast<double>(acid->tempo)), beats});
        if ((acid->flags & AcidChunk::kRootNote) != 0) {
          // Because % keeps the sign, adding 12 makes the tonic 0 to 11: 60 gives 0, 71 gives 11,
          // and -1 gives 11. The Major mode is only a filler, because tonicOnly makes SameKey
          // compare the tonic alone.
          const int tonic = ((acid->rootNote % 12) + 12) % 12;
          held.keys.push_back({TagPlace::Acid, "root note " + std::to_string(acid->rootNote),
                               loops::Key{tonic, loops::Mode::Major}, true});
        }
      }
    }
  }
  const loops::FileTags blocks = loops::FindFileTags(
      format.id,
      [fd](std::int64_t offset, std::size_t count) { return loops::BytesAt(fd, offset, count); },
      loops::SizeOf(fd));
  // The name decides where an entry goes: a tempo name adds a tempo with its beats, and any other
  // name adds a key parsed from the text.
  const auto hold = [&](TagPlace place, std::string_view name, const std::string& text) {
    if (name == kTempoFrame || name == kTempoField) {
      held.tempos.push_back({place, text, BeatsOfTempoText(text, seconds)});
    } else {
      held.keys.push_back({place, text, loops::KeyOfText(text)});
    }
  };
  for (const loops::TagBlock& block : blocks.id3) {
    for (const loops::Id3Frame& frame : loops::ParseId3Tag(block.bytes).frames) {
      if (frame.id == kTempoFrame || frame.id == kKeyFrame) {
        // Each text value of a TBPM or TKEY frame becomes its own entry, so a frame with several
        // values adds several.
        for (const std::string& text : loops::Id3Text(frame)) {
          hold(TagPlace::Id3, frame.id, text);
        }
      }
    }
  }
  for (const loops::TagBlock& block : blocks.comments) {
    for (const std::string& field : loops::ParseVorbisComment(block.bytes).fields) {
      // One field is checked against both names, and it adds an entry for each name that
      // FieldValue finds a value for.
      for (const std::string_view name : {kTempoField, kKeyField}) {
        if (const auto value = loops::FieldValue(field, name)) {
          hold(TagPlace::Vorbis, name, *value);
        }
      }
    }
  }
  held.unkeepable = Unkeepable(format, blocks);
  return held;
}

std::string TempoText(TagPlace place, double tempo) {
  switch (place) {
    case TagPlace::Id3:
      // TBPM is an integer by the ID3v2 standard.
      return core::FormatFieldNumberExactly(std::floor(tempo + 0.5));
    case TagPlace::Vorbis:
      return core::FormatFieldNumber(tempo, true);
    case TagPlace::Acid: {
      // The shortest decimal that reads back as the same float.
      char text[32];
      // A 32-character buffer holds any float in its shortest form, so the result is only read up
      // to written.ptr.
      const auto written = std::to_chars(text, text + sizeof text, static_cast<float>(tempo));
      return std::string(text, written.ptr);
    }
  }
  // Reached only for a TagPlace value outside the three cases.
  return {};
}

std::optional<double> BeatsOfTempoText(std::string_view text, double seconds) {
  // Text that TempoInTag does not take as a tempo gives no count.
  if (const auto tempo = loops::TempoInTag(text)) {
    return loops::BeatsAtTempo(seconds, *tempo);
  }
  return std::nullopt;
}

bool OpusPadding(const AudioFormat& format, std::string_view tail) {
  // For example, a tail starting with byte 0x00 is padding and one starting with 0x01 is not; an
  // empty tail, or any format but Opus, never counts as padding.
  return format.id == FormatId::OggOpus && !tail.empty() &&
         (static_cast<unsigned char>(tail.front()) & 1) == 0;
}

bool SameKey(const PlacedKey& placed, loops::Key key) {
  // A place with no key never matches. A root note matches any mode of the same tonic.
  return placed.key && (placed.tonicOnly ? placed.key->tonic == key.tonic : *placed.key == key);
}

}  // namespace tags
