// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/tag_blocks.h"

#include <algorithm>

#include "core/ascii.h"

namespace loops {
namespace {

// A tag of more frames than this is no tag a program wrote for a person: a tagger's tags
// hold tens, a DJ program's a few hundred (its cue points, its waveform).
constexpr std::size_t kMostFrames = 10000;
// Nor is one of more bytes than this, whatever pictures it holds.
constexpr std::size_t kMostTagBytes = std::size_t{64} << 20;
// Ogg pages looked through for the comment header, at most.
constexpr int kMostHeaderPages = 256;

// Bytes above 0x7F come out as 128 to 255, not negative; the caller keeps `at` inside `bytes`.
unsigned Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// Most significant byte first: the bytes 01 02 with a count of 2 give 0x0102, 258.
std::uint64_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = value << 8 | Byte(bytes, at + i);
  }
  return value;
}

// The loop runs from the last byte down, so the first byte ends least significant: the bytes 01 02
// give 0x0201, 513.
std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) {
    value = value << 8 | Byte(bytes, at + i);
  }
  return value;
}

// Seven bits a byte, the top bit clear in each; nothing where one is set.
std::optional<std::uint64_t> Syncsafe(std::string_view bytes, std::size_t at) {
  // Four bytes from `at`, which the caller must hold: 00 00 02 01 gives 2 << 7 | 1, 257.
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if ((Byte(bytes, at + i) & 0x80) != 0) {
      return std::nullopt;
    }
    value = value << 7 | Byte(bytes, at + i);
  }
  return value;
}

// Unsynchronisation undone: every 0xFF 0x00 is 0xFF.
std::string Resync(std::string_view bytes) {
  // Only the zero right after each 0xFF goes, so FF 00 00 becomes FF 00; the output is never
  // longer than the input, hence the reserve.
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    // The bounds check comes before the read, so a 0xFF at the very end is kept as it is.
    if (Byte(bytes, i) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0') {
      ++i;
    }
  }
  return out;
}

bool IsFrameIdChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One to four bytes by the code's range: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// UTF-16 in the byte order given, to UTF-8; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  // A last odd byte is dropped, since a unit needs two.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = [&](std::size_t at) {
      return static_cast<std::uint32_t>(bigEndian ? BigEndian(bytes, at, 2)
                                                  : LittleEndian(bytes, at, 2));
    };
    std::uint32_t code = unit(i);
    // A high surrogate joins only a low one in the very next unit: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200, U+1F600.
    if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      // Together with the loop's own step this passes both units of the pair.
      i += 2;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
  return out;
}

// An ID3v2 tag at `offset`, its size from its header; nothing where there is none.
std::optional<TagBlock> Id3At(const ReadBytes& read, std::int64_t offset, std::int64_t end,
                              std::string& problem) {
  const std::string head = read(offset, 10);
  // The size counts the 10-byte header, as ParseId3Tag's body size shows; 0 stands for no tag at
  // this offset.
  const std::size_t size = Id3v2Size(head);
  if (size == 0) {
    return std::nullopt;
  }
  // The sentence goes into the caller's string, so FindFileTags reports it as the file's problem.
  if (size > kMostTagBytes || offset + static_cast<std::int64_t>(size) > end) {
    problem = "Its ID3v2 tag claims " + std::to_string(size) + " bytes, more than it holds.";
    return std::nullopt;
  }
  return TagBlock{offset, read(offset, size)};
}

// The RIFF or FORM chunks' ID3 tags: each chunk a four-letter id, a 32-bit size (big-endian
// in a FORM), the body, padded to an even size.
void ChunkTags(const ReadBytes& read, std::int64_t size, bool bigEndian, FileTags& tags) {
  // 12 skips the RIFF or FORM header: its id, its size and its form type.
  std::int64_t offset = 12;
  while (offset + 8 <= size) {
    const std::string header = read(offset, 8);
    // A short read ends the walk with no problem set.
    if (header.size() < 8) {
      return;
    }
    const auto length =
        static_cast<std::int64_t>(bigEndian ? BigEndian(header, 4, 4) : LittleEndian(header, 4, 4));
    const std::string_view id = std::string_view(header).substr(0, 4);
    if (id == "ID3 " || id == "id3 ") {
      // Only an ID3 chunk's length is checked; any other chunk that runs past the file moves
      // `offset` past `size` and so ends the loop.
      if (offset + 8 + length > size || static_cast<std::size_t>(length) > kMostTagBytes) {
        tags.problem = "Its ID3 chunk runs past the end of the file.";
        return;
      }
      tags.id3.push_back({offset + 8, read(offset + 8, static_cast<std::size_t>(length))});
    }
    // Odd bodies are padded: a chunk of length 5 at offset 12 puts the next one at 12 + 8 + 5 + 1
    // = 26.
    offset += 8 + length + (length & 1);
  }
}

// A FLAC stream's VORBIS_COMMENT blocks: past "fLaC" (an ID3v2 tag may come first), each
// block a byte of last-block flag and type, three of length, and its body.
void FlacTags(const ReadBytes& read, std::int64_t size, FileTags& tags) {
  constexpr unsigned kVorbisComment = 4;
  // Id3v2Size is 0 where no ID3v2 tag opens the file, so "fLaC" is looked for at 0 or just past
  // the tag.
  std::int64_t offset = static_cast<std::int64_t>(Id3v2Size(read(0, 10)));
  if (read(offset, 4) != "fLaC") {
    return;
  }
  offset += 4;
  while (offset + 4 <= size) {
    const std::string header = read(offset, 4);
    if (header.size() < 4) {
      return;
    }
    // The length is the three bytes after the flag and type byte.
    const auto length = static_cast<std::int64_t>(BigEndian(header, 1, 3));
    if (offset + 4 + length > size) {
      tags.problem = "Its FLAC metadata blocks run past the end of the file.";
      return;
    }
    // The low seven bits are the block type.
    if ((Byte(header, 0) & 0x7F) == kVorbisComment) {
      tags.comments.push_back({offset + 4, read(offset + 4, static_cast<std::size_t>(length))});
    }
    // The top bit marks the last block, so the walk ends after that block is taken.
    if ((Byte(header, 0) & 0x80) != 0) {
      return;
    }
    offset += 4 + length;
  }
}

// An Ogg stream's comment header: its second packet, put together from the pages' segments
// (RFC 3533), past the codec's "\x03vorbis" or "OpusTags".
void OggTags(const ReadBytes& read, std::int64_t size, std::string_view magic, FileTags& tags) {
  std::int64_t offset = 0;
  std::string packet;
  int packets = 0;
  // The walk also ends, with no problem set, after kMostHeaderPages pages or at bytes that are no
  // "OggS" page.
  for (int page = 0; page < kMostHeaderPages && offset + 27 <= size; ++page) {
    const std::string header = read(offset, 27);
    if (header.size() < 27 || header.compare(0, 4, "OggS") != 0) {
      break;
    }
    // Byte 26 of the 27-byte page header is the segment count; the lacing table of that many bytes
    // follows, then the body, whose size is the sum of the lacing values.
    const std::size_t segments = Byte(header, 26);
    const std::string table = read(offset + 27, segments);
    std::size_t bodySize = 0;
    for (const char lacing : table) {
      bodySize += static_cast<unsigned char>(lacing);
    }
    const std::int64_t bodyOffset = offset + 27 + static_cast<std::int64_t>(segments);
    const std::string body = read(bodyOffset, bodySize);
    // Both reads are checked only after both are made, since a short table makes the body's size
    // short too.
    if (table.size() < segments || body.size() < bodySize) {
      tags.problem = "Its Ogg headers run past the end of the file.";
      return;
    }
    std::size_t at = 0;
    // A lacing value of 255 carries the packet on into the next segment, on this page or the next;
    // one below 255 ends it, so `packets` counts packets ended so far and only the segments of
    // packet 1, the second, are kept.
    for (const char lacing : table) {
      const auto count = static_cast<unsigned char>(lacing);
      if (packets == 1) {
        packet.append(body, at, count);
        if (packet.size() > kMostTagBytes) {
          tags.problem = "Its Ogg comment header is larger than any comment.";
          return;
        }
      }
      at += count;
      // The second packet's end is the last step either way: a packet that does not open with
      // `magic` gives no comment and no problem.
      if (count < 255 && ++packets == 2) {
        if (packet.compare(0, magic.size(), magic) == 0) {
          // The body is put together from segments across pages, so it gets -1 in place of a file
          // offset.
          tags.comments.push_back({-1, packet.substr(magic.size())});
        }
        return;
      }
    }
    offset = bodyOffset + static_cast<std::int64_t>(bodySize);
  }
}

}  // namespace

Id3Tag ParseId3Tag(std::string_view bytes) {
  Id3Tag tag;
  const std::size_t size = Id3v2Size(bytes);
  // Id3v2Size gives 0 where the bytes open with no ID3v2 header.
  if (size == 0) {
    tag.problem = "It is no ID3v2 tag.";
    return tag;
  }
  // Byte 3 is the major version; byte 5 the flags.
  tag.version = static_cast<int>(Byte(bytes, 3));
  const unsigned flags = Byte(bytes, 5);
  if (tag.version < 2 || tag.version > 4) {
    tag.problem = "Its ID3v2." + std::to_string(tag.version) + " tag is of no version known.";
    return tag;
  }
  if (bytes.size() < size) {
    tag.problem = "Its ID3v2 tag runs past its end.";
    return tag;
  }
  // In v2.4 flag 0x10 adds a 10-byte footer after the frames, left out of the body: a size of 1034
  // with a footer gives 1014 bytes of body.
  const std::size_t bodySize = size - 10 - ((flags & 0x10) != 0 && tag.version == 4 ? 10 : 0);
  std::string body(bytes.substr(10, bodySize));
  // Before v2.4 flag 0x80 means the whole body is unsynchronised; in v2.4 each frame says so in
  // its own flags.
  if ((flags & 0x80) != 0 && tag.version < 4) {
    body = Resync(body);
  }
  std::size_t at = 0;
  if ((flags & 0x40) != 0) {
    // In v2.2 this flag means compression, not an extended header.
    if (tag.version == 2) {
      tag.problem = "Its ID3v2.2 tag is compressed.";
      return tag;
    }
    // The extended header: its size counts itself in v2.4, not in v2.3.
    const std::optional<std::uint64_t> extended =
        body.size() < 4    ? std::nullopt
        : tag.version == 4 ? Syncsafe(body, 0)
                           : std::optional<std::uint64_t>(BigEndian(body, 0, 4) + 4);
    // A v2.3 extended header whose size field is 6 sets `at` to 10; a v2.4 syncsafe size with a
    // top bit set gives nothing and so fails here.
    if (!extended || *extended > body.size()) {
      tag.problem = "Its ID3v2 tag's extended header runs past the tag.";
      return tag;
    }
    at = *extended;
  }
  // A v2.2 frame header is a 3-byte id and a 3-byte size; a v2.3 or v2.4 one is a 4-byte id, a
  // 4-byte size and 2 bytes of flags.
  const std::size_t idSize = tag.version == 2 ? 3 : 4;
  const std::size_t headerSize = tag.version == 2 ? 6 : 10;
  while (at + headerSize <= body.size()) {
    // A zero where an id would start is padding: frames end there, and any other byte after it is
    // a problem, though the frames read so far are kept.
    if (body[at] == '\0') {
      if (std::any_of(body.begin() + static_cast<std::ptrdiff_t>(at), body.end(),
                      [](char c) { return c != '\0'; })) {
        tag.problem = "Its ID3v2 tag holds other bytes than padding after its frames.";
      }
      return tag;
    }
    const std::string id = body.substr(at, idSize);
    if (!std::all_of(id.begin(), id.end(), IsFrameIdChar)) {
      tag.problem = "Its ID3v2 tag holds bytes that are no frame after " +
                    std::to_string(tag.frames.size()) + " frames.";
      return tag;
    }
    std::optional<std::uint64_t> length;
    if (tag.version == 2) {
      length = BigEndian(body, at + 3, 3);
    } else if (tag.version == 3) {
      length = BigEndian(body, at + 4, 4);
    } else {
      // In v2.4 frame sizes are syncsafe; a set top bit gives nothing and is reported just below.
      length = Syncsafe(body, at + 4);
    }
    if (!length || *length == 0) {
      tag.problem = "Its ID3v2 frame \"" + id + "\" gives no size.";
      return tag;
    }
    // Written as a subtraction, which cannot wrap since the loop makes at + headerSize at most the
    // body's size.
    if (*length > body.size() - at - headerSize) {
      tag.problem = "Its ID3v2 frame \"" + id + "\" runs past the tag's end.";
      return tag;
    }
    Id3Frame frame;
    frame.id = id;
    frame.flags = tag.version == 2 ? 0 : static_cast<std::uint16_t>(BigEndian(body, at + 8, 2));
    std::string_view data = std::string_view(body).substr(at + headerSize, *length);
    // `data` may point into `resynced`, so frame.data is copied here while that string still
    // lives.
    if (tag.version == 4) {
      std::string resynced;
      if ((frame.flags & 0x0002) != 0) {
        resynced = Resync(data);
        data = resynced;
      }
      // Flag 0x0001 is the data length indicator, four bytes taken off the front, and only where
      // there are four.
      if ((frame.flags & 0x0001) != 0 && data.size() >= 4) {
        data.remove_prefix(4);
      }
      frame.data = std::string(data);
    } else {
      frame.data = std::string(data);
    }
    tag.frames.push_back(std::move(frame));
    // The frame that passes the bound is kept, so the tag comes back with kMostFrames + 1 frames
    // and a problem.
    if (tag.frames.size() > kMostFrames) {
      tag.problem = "Its ID3v2 tag holds more than " + std::to_string(kMostFrames) +
                    " frames, more than any tag needs.";
      return tag;
    }
    at += headerSize + *length;
  }
  // The loop ends once fewer bytes are left than a header needs; they must all be zero padding.
  if (std::any_of(body.begin() + static_cast<std::ptrdiff_t>(std::min(at, body.size())), body.end(),
                  [](char c) { return c != '\0'; })) {
    tag.problem = "Its ID3v2 tag ends inside a frame's header.";
  }
  return tag;
}

std::vector<std::string> Id3Text(const Id3Frame& frame) {
  std::vector<std::string> values;
  if (frame.data.empty()) {
    return values;
  }
  // The first byte is the encoding: 0 ISO-8859-1, 1 UTF-16 with a byte-order mark, 2 UTF-16
  // big-endian; 3 and any other value are copied as bytes.
  const unsigned encoding = Byte(frame.data, 0);
  const std::string_view text = std::string_view(frame.data).substr(1);
  const bool wide = encoding == 1 || encoding == 2;
  std::size_t start = 0;
  // `bigEndian` is shared by reference with `add`, so under encoding 1 a string with no mark is
  // read in the order of the mark before it, little-endian where none came yet.
  bool bigEndian = encoding == 2;
  const auto add = [&](std::string_view piece) {
    if (!wide) {
      std::string value;
      for (const char c : piece) {
        if (encoding == 0) {
          // An ISO-8859-1 byte is its own code point: 0xE9 becomes C3 A9.
          AppendUtf8(value, static_cast<unsigned char>(c));  // ISO-8859-1
        } else {
          value.push_back(c);
        }
      }
      values.push_back(std::move(value));
      return;
    }
    if (encoding == 1 && piece.size() >= 2) {
      // A byte-order mark opens each string.
      if (Byte(piece, 0) == 0xFF && Byte(piece, 1) == 0xFE) {
        bigEndian = false;
        piece.remove_prefix(2);
      } else if (Byte(piece, 0) == 0xFE && Byte(piece, 1) == 0xFF) {
        bigEndian = true;
        piece.remove_prefix(2);
      }
    }
    values.push_back(FromUtf16(piece, bigEndian));
  };
  const std::size_t unit = wide ? 2 : 1;
  // In UTF-16 a terminator is a zero unit at an even offset, so a zero byte inside a character
  // ends nothing.
  for (std::size_t at = 0; at + unit <= text.size(); at += unit) {
    const bool zero = wide ? text[at] == '\0' && text[at + 1] == '\0' : text[at] == '\0';
    if (zero) {
      add(text.substr(start, at - start));
      start = at + unit;
    }
  }
  if (start < text.size()) {
    add(text.substr(start));
  }
  // Empty strings go, so a trailing terminator adds nothing: "\0" "120" "\0" gives {"120"}.
  std::erase_if(values, [](const std::string& value) { return value.empty(); });
  return values;
}

// The body is a little-endian 32-bit vendor length and the vendor, a 32-bit field count, then each
// field as a 32-bit length and its bytes.
VorbisComment ParseVorbisComment(std::string_view body) {
  VorbisComment comment;
  std::size_t at = 0;
  const auto take = [&](std::string& into) {
    // Each bound is a subtraction from body.size() - at, which cannot wrap since `at` never passes
    // the body's end.
    if (body.size() - at < 4) {
      return false;
    }
    const auto length = static_cast<std::size_t>(LittleEndian(body, at, 4));
    if (length > body.size() - at - 4) {
      return false;
    }
    into.assign(body.substr(at + 4, length));
    at += 4 + length;
    return true;
  };
  if (!take(comment.vendor) || body.size() - at < 4) {
    comment.problem = "Its Vorbis comment's vendor string runs past the comment.";
    return comment;
  }
  const auto count = static_cast<std::size_t>(LittleEndian(body, at, 4));
  at += 4;
  // Each field takes at least its 4 length bytes, so 20 bytes left allow 5 fields at most; this
  // bounds the resize below.
  if (count > (body.size() - at) / 4) {
    comment.problem = "Its Vorbis comment claims more fields than it holds.";
    return comment;
  }
  comment.fields.resize(count);
  for (std::string& field : comment.fields) {
    if (!take(field)) {
      comment.problem = "Its Vorbis comment's fields run past the comment.";
      // No fields come back from a comment whose fields do not add up, though the vendor string is
      // kept.
      comment.fields.clear();
      return comment;
    }
  }
  comment.tail.assign(body.substr(at));
  return comment;
}

std::optional<std::string> FieldValue(std::string_view field, std::string_view name) {
  const auto equals = field.find('=');
  // The name must be all of what stands before the first '=': "BPMX=1" fails as its '=' is at 4,
  // not 3. A value may hold further '=' or be empty.
  if (equals == std::string_view::npos || equals != name.size() ||
      !core::StartsWithIgnoringAsciiCase(field, name)) {
    return std::nullopt;
  }
  return std::string(field.substr(equals + 1));
}

FileTags FindFileTags(FormatId format, const ReadBytes& read, std::int64_t size) {
  FileTags tags;
  switch (format) {
    case FormatId::Mp3:
      if (auto tag = Id3At(read, 0, size, tags.problem)) {
        tags.id3.push_back(std::move(*tag));
      }
      break;
    case FormatId::Wav:
      ChunkTags(read, size, false, tags);
      break;
    case FormatId::Aiff:
      ChunkTags(read, size, true, tags);
      break;
    case FormatId::Flac:
      FlacTags(read, size, tags);
      break;
    case FormatId::OggVorbis:
      OggTags(read, size, "\x03vorbis", tags);
      break;
    case FormatId::OggOpus:
      OggTags(read, size, "OpusTags", tags);
      break;
    // Other formats give no blocks and no problem.
    default:
      break;
  }
  return tags;
}

std::optional<std::string> TempoTagText(const FileTags& tags) {
  for (const TagBlock& block : tags.id3) {
    // Problems are not looked at: the frames before a fault still count, and "TBP" is the v2.2 id.
    for (const Id3Frame& frame : ParseId3Tag(block.bytes).frames) {
      if (frame.id == "TBPM" || frame.id == "TBP") {
        const std::vector<std::string> values = Id3Text(frame);
        if (!values.empty()) {
          return values.front();
        }
      }
    }
  }
  for (const TagBlock& block : tags.comments) {
    for (const std::string& field : ParseVorbisComment(block.bytes).fields) {
      if (auto value = FieldValue(field, "BPM")) {
        // The first BPM field is returned even where its value is empty.
        return value;
      }
    }
  }
  return std::nullopt;
}

}  // namespace loops
