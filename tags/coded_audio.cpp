// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/coded_audio.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "loops/file_bytes.h"
#include "tags/tag_places.h"

namespace tags {
namespace {

using loops::BytesAt;
using loops::Id3v2Size;
using loops::SameBytesAt;
using loops::SizeOf;

unsigned Byte(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// Whether the files from these offsets to their ends are the same bytes.
bool SameTail(int fd, std::int64_t from, int copyFd, std::int64_t copyFrom) {
  const std::int64_t size = SizeOf(fd);
  return from >= 0 && copyFrom >= 0 && size - from == SizeOf(copyFd) - copyFrom &&
         SameBytesAt(fd, from, copyFd, copyFrom, size - from);
}

// A FLAC stream's metadata blocks but those a tag writer rewrites (the Vorbis comment and
// the padding it takes room from), each with its header: past "fLaC", each is a byte of last-block
// flag and type and three of length. An ID3v2 tag may come first. With where the first
// frame starts, -1 where the blocks cannot be read.
struct FlacBlocks {
  std::vector<std::string> kept;
  std::int64_t framesStart = -1;
};

FlacBlocks ReadFlacBlocks(int fd) {
  constexpr unsigned kPadding = 1, kVorbisComment = 4;
  FlacBlocks blocks;
  std::int64_t at = static_cast<std::int64_t>(Id3v2Size(BytesAt(fd, 0, 10)));
  if (BytesAt(fd, at, 4) != "fLaC") {
    return blocks;
  }
  at += 4;
  while (true) {
    const std::string header = BytesAt(fd, at, 4);
    if (header.size() < 4) {
      return blocks;
    }
    const unsigned type = Byte(header, 0) & 0x7F;
    const std::size_t length =
        std::size_t{Byte(header, 1)} << 16 | Byte(header, 2) << 8 | Byte(header, 3);
    if (type != kPadding && type != kVorbisComment) {
      blocks.kept.push_back(std::to_string(type) + ":" + BytesAt(fd, at + 4, length));
    }
    at += 4 + static_cast<std::int64_t>(length);
    if ((Byte(header, 0) & 0x80) != 0) {
      blocks.framesStart = at;
      return blocks;
    }
  }
}

// Ogg pages (RFC 3533): a 27-byte header, the segment table, the body.
struct OggPage {
  std::string header;  // with the segment table
  std::int64_t offset = 0;
  std::size_t bodySize = 0;
};

std::optional<OggPage> ReadOggPage(int fd, std::int64_t offset) {
  OggPage page;
  page.offset = offset;
  page.header = BytesAt(fd, offset, 27);
  if (page.header.size() < 27 || page.header.compare(0, 4, "OggS") != 0) {
    return std::nullopt;
  }
  const std::size_t segments = Byte(page.header, 26);
  const std::string table = BytesAt(fd, offset + 27, segments);
  if (table.size() < segments) {
    return std::nullopt;
  }
  page.header += table;
  for (const char lacing : table) {
    page.bodySize += static_cast<unsigned char>(lacing);
  }
  return page;
}

std::array<std::uint32_t, 256> OggCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    table[i] = r;
  }
  return table;
}

// The page's checksum as Ogg computes it: over the whole page with the checksum's bytes 0.
std::uint32_t OggCrc(std::string page) {
  static const std::array<std::uint32_t, 256> kTable = OggCrcTable();
  std::fill(page.begin() + 22, page.begin() + 26, '\0');
  std::uint32_t crc = 0;
  for (const char c : page) {
    crc = (crc << 8) ^ kTable[((crc >> 24) ^ static_cast<unsigned char>(c)) & 0xFF];
  }
  return crc;
}

std::uint32_t StoredCrc(const std::string& header) {
  return Byte(header, 22) | Byte(header, 23) << 8 | Byte(header, 24) << 16 |
         static_cast<std::uint32_t>(Byte(header, 25)) << 24;
}

// The header packets (Vorbis has three, Opus two; the last of them ends a page in both),
// and the offset of the first page after them; an empty list where they cannot be read.
struct OggHeaders {
  std::vector<std::string> packets;
  std::int64_t audioStart = -1;
};

OggHeaders ReadOggHeaders(int fd, std::size_t headerPackets) {
  OggHeaders headers;
  std::int64_t offset = 0;
  std::string packet;
  while (headers.packets.size() < headerPackets) {
    const std::optional<OggPage> page = ReadOggPage(fd, offset);
    if (!page) {
      return {};
    }
    const std::string body =
        BytesAt(fd, offset + static_cast<std::int64_t>(page->header.size()), page->bodySize);
    std::size_t at = 0;
    for (std::size_t i = 27; i < page->header.size() && at <= body.size(); ++i) {
      const unsigned lacing = Byte(page->header, i);
      packet.append(body, at, lacing);
      at += lacing;
      if (lacing < 255) {
        headers.packets.push_back(std::move(packet));
        packet.clear();
      }
    }
    offset += static_cast<std::int64_t>(page->header.size() + page->bodySize);
  }
  headers.audioStart = offset;
  return headers;
}

std::optional<std::string> CompareOggAudio(int fd, int copyFd, std::size_t headerPackets) {
  const OggHeaders headers = ReadOggHeaders(fd, headerPackets);
  const OggHeaders copyHeaders = ReadOggHeaders(copyFd, headerPackets);
  if (headers.packets.empty() || copyHeaders.packets.empty()) {
    return "The copy's Ogg headers cannot be read.";
  }
  // Every header but the comment (the second) is the codec's own: the same.
  for (std::size_t i = 0; i < headerPackets; ++i) {
    if (i != 1 && headers.packets[i] != copyHeaders.packets[i]) {
      return "The copy's Ogg stream headers differ from the file's.";
    }
  }
  std::int64_t at = headers.audioStart;
  std::int64_t copyAt = copyHeaders.audioStart;
  const std::int64_t size = SizeOf(fd);
  const std::int64_t copySize = SizeOf(copyFd);
  while (at < size || copyAt < copySize) {
    const std::optional<OggPage> page = ReadOggPage(fd, at);
    const std::optional<OggPage> copy = ReadOggPage(copyFd, copyAt);
    if (!page || !copy) {
      return page || copy ? "The copy's Ogg pages differ from the file's."
                          : "The file's Ogg pages cannot be read.";
    }
    // Version, flags, position, stream serial; the segment table; not the sequence number
    // or the checksum.
    const std::string body =
        BytesAt(fd, at + static_cast<std::int64_t>(page->header.size()), page->bodySize);
    const std::string copyBody =
        BytesAt(copyFd, copyAt + static_cast<std::int64_t>(copy->header.size()), copy->bodySize);
    if (page->header.compare(0, 18, copy->header, 0, 18) != 0 ||
        page->header.compare(26, std::string::npos, copy->header, 26, std::string::npos) != 0 ||
        body != copyBody || copyBody.size() != copy->bodySize) {
      return "The copy's Ogg pages differ from the file's.";
    }
    if (OggCrc(copy->header + copyBody) != StoredCrc(copy->header)) {
      return "A page of the copy fails its Ogg checksum.";
    }
    at += static_cast<std::int64_t>(page->header.size() + page->bodySize);
    copyAt += static_cast<std::int64_t>(copy->header.size() + copy->bodySize);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CompareCodedAudio(const loops::AudioFormat& format, int fd, int copyFd) {
  switch (TagsOf(format.id).check) {
    case AudioCheck::FlacFrames: {
      const FlacBlocks blocks = ReadFlacBlocks(fd);
      const FlacBlocks copyBlocks = ReadFlacBlocks(copyFd);
      if (blocks.kept != copyBlocks.kept) {
        return "The copy's FLAC metadata blocks differ from the file's.";
      }
      if (!SameTail(fd, blocks.framesStart, copyFd, copyBlocks.framesStart)) {
        return "The copy's FLAC frames differ from the file's.";
      }
      return std::nullopt;
    }
    case AudioCheck::MpegFrames: {
      const auto tag = static_cast<std::int64_t>(Id3v2Size(BytesAt(fd, 0, 10)));
      const auto copyTag = static_cast<std::int64_t>(Id3v2Size(BytesAt(copyFd, 0, 10)));
      if (!SameTail(fd, tag, copyFd, copyTag)) {
        return "The copy's MP3 frames differ from the file's.";
      }
      return std::nullopt;
    }
    case AudioCheck::OggPages:
      return CompareOggAudio(fd, copyFd, TagsOf(format.id).oggHeaderPackets);
    case AudioCheck::Chunks:
    case AudioCheck::None:
      break;
  }
  return "Its coded audio cannot be compared.";
}

}  // namespace tags
