// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file's tags as their bytes: its ID3v2 tags and their frames, its Vorbis comments and
// their fields, found and parsed without a tag library, in time linear in their size. The
// reader takes a tempo tag from them; tags/ reads what a file holds from them, refuses to
// rewrite what would not come back the same, and checks a copy against the file byte for
// byte. Pure; reads only through the function it is given.
//
//   an MP3                  -> the ID3v2 tag at its start
//   a WAV or an AIFF        -> every "ID3 " or "id3 " chunk's tag
//   a FLAC                  -> every VORBIS_COMMENT block
//   an Ogg Vorbis or Opus   -> the comment header (its stream's second packet)

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/audio_formats.h"

namespace loops {

// Up to `count` bytes from `offset`; fewer at the end or on an error.
using ReadBytes = std::function<std::string(std::int64_t offset, std::size_t count)>;

// A tag's frame: its id ("TBPM"; three letters in v2.2), its flags as the header has them
// (none in v2.2), and its data as a reader takes it (unsynchronisation undone, a v2.4 data
// length indicator taken off).
struct Id3Frame {
  std::string id;
  std::uint16_t flags = 0;
  std::string data;
  bool operator==(const Id3Frame&) const = default;
};

// An ID3v2 tag's frames; `problem` says where the bytes are not a tag a writer could keep
// as they are ("A frame of 0 bytes, \"TIT2\", ..."), empty when they are.
struct Id3Tag {
  int version = 0;  // 2, 3 or 4
  std::vector<Id3Frame> frames;
  std::string problem;
};

// The tag in these bytes, from its header on (10 bytes, "ID3", version, flags, size).
Id3Tag ParseId3Tag(std::string_view bytes);

// A text frame's strings, in UTF-8 (ID3v2.4 separates several by a zero):
//   {"TBPM", 0, "\0" "120"}        -> {"120"}
//   {"TKEY", 0, "\1" "\xFF\xFE" "F\0#\0m\0"}  -> {"F#m"}
std::vector<std::string> Id3Text(const Id3Frame& frame);

// A Vorbis comment: its vendor string and fields ("BPM=120"), as bytes; what follows the
// fields (a Vorbis header's framing bit, an Opus header's binary data); and `problem`
// where the lengths do not add up.
struct VorbisComment {
  std::string vendor;
  std::vector<std::string> fields;
  std::string tail;
  std::string problem;
};

// The comment's body: past a Vorbis packet's "\x03vorbis" or Opus's "OpusTags", or a FLAC
// block's whole body.
VorbisComment ParseVorbisComment(std::string_view body);

// A field's value, where its name (in any case) is this one:
//   FieldValue("bpm=120", "BPM") -> "120"
std::optional<std::string> FieldValue(std::string_view field, std::string_view name);

// The tag blocks of a file, each in its bytes, with where it is.
struct TagBlock {
  std::int64_t offset = 0;  // of the tag, or of the comment's body
  std::string bytes;
};

struct FileTags {
  std::vector<TagBlock> id3;       // whole ID3v2 tags
  std::vector<TagBlock> comments;  // Vorbis comment bodies
  // Where a block could not be found whole: a chunk or a page that runs past the file.
  std::string problem;
};

// The tag blocks of a file of the format, `size` bytes long.
FileTags FindFileTags(FormatId format, const ReadBytes& read, std::int64_t size);

// The file's tempo tag: the first ID3v2 TBPM, or Vorbis comment BPM, as written.
std::optional<std::string> TempoTagText(const FileTags& tags);

}  // namespace loops
