// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/riff_chunks.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "loops/file_bytes.h"

namespace tags {
namespace {

// Exactly `count` bytes from `offset`; a sentence where the file is shorter, or cannot be
// read (an I/O error is no short file).
std::string ReadExactly(int fd, void* buffer, std::size_t count, std::int64_t offset,
                        std::string_view tooShort) {
  // A negative count from loops::ReadAt is reported as an I/O error from errno, while any other
  // count that is not exactly `count` gives the caller's `tooShort` sentence, so a truncated file
  // and a failing disk read differently.
  const std::int64_t got = loops::ReadAt(fd, buffer, count, offset);
  if (got < 0) {
    return loops::ErrnoSentence("It cannot be read", errno);
  }
  return got == static_cast<std::int64_t>(count) ? std::string() : std::string(tooShort);
}

// Bytes 01 02 03 04 give 0x01020304 when big-endian and 0x04030201 when little-endian.
std::uint32_t Get32(const unsigned char* bytes, bool bigEndian) {
  if (bigEndian) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
  }
  return std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[1]} << 8 | bytes[0];
}

// Always little-endian: bytes 3C 00 give 60. It is used only for the acid chunk's fields.
std::uint16_t Get16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

// Writes the least significant byte first, so 24 becomes 18 00 00 00.
void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>(value >> shift & 0xFF));
  }
}

void Put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string PrintableId(std::string_view id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5C, so that an escape in the text can only have come from
    // this loop.
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    }
  }
  return text;
}

ChunkListing ListChunks(int fd, std::int64_t fileSize) {
  unsigned char header[12];
  // A file under 12 bytes is refused without a read, with the same sentence a short read would
  // give.
  if (std::string error = fileSize < 12 ? "It is too short to hold a chunk."
                                        : ReadExactly(fd, header, sizeof header, 0,
                                                      "It is too short to hold a chunk.");
      !error.empty()) {
    return {std::nullopt, std::move(error)};
  }
  const std::string_view magic(reinterpret_cast<const char*>(header), 4);
  const std::string_view form(reinterpret_cast<const char*>(header) + 8, 4);
  ChunkFile file;
  if (magic == "RIFF" && form == "WAVE") {
    file.bigEndian = false;
  } else if (magic == "FORM" && (form == "AIFF" || form == "AIFC")) {
    file.bigEndian = true;
  } else {
    return {std::nullopt, "Only RIFF WAVE and AIFF files get chunks written; this is " +
                              std::string(magic) + "."};
  }
  // The size field counts from byte 8 on, so a RIFF size of 36 gives a formEnd of 44.
  file.formEnd = std::int64_t{8} + Get32(header + 4, file.bigEndian);
  // One byte past the file is allowed because the form's size may count a last pad byte that the
  // file lacks. Anything under 12 would end inside the header itself.
  if (file.formEnd > fileSize + 1 || file.formEnd < 12) {
    return {std::nullopt, "Its " + std::string(magic) + " header does not give its length."};
  }
  std::int64_t offset = 12;
  // Fewer than eight bytes left before formEnd cannot hold a chunk header and are not listed.
  while (offset + 8 <= file.formEnd) {
    unsigned char chunkHeader[8];
    if (std::string error = ReadExactly(fd, chunkHeader, sizeof chunkHeader, offset,
                                        "It became shorter while it was read.");
        !error.empty()) {
      // Every size was checked against fileSize, so a short read here means the file changed or
      // could not be read, which readFailed marks.
      return {std::nullopt, std::move(error), true};
    }
    Chunk chunk;
    chunk.id.assign(reinterpret_cast<const char*>(chunkHeader), 4);
    chunk.offset = offset;
    chunk.size = Get32(chunkHeader + 4, file.bigEndian);
    // The header may count a last pad byte the file lacks; never data past its end.
    if (chunk.DataOffset() + chunk.size > std::min(file.formEnd, fileSize)) {
      return {std::nullopt,
              "Its \"" + PrintableId(chunk.id) + "\" chunk runs past the end of the file."};
    }
    // An odd size is followed by a pad byte: the chunk at 12 of size 15 ends at 36.
    offset = chunk.End();
    file.chunks.push_back(std::move(chunk));
  }
  return {std::move(file), {}};
}

// The pointer points into file.chunks and is only valid while that vector is unchanged.
const Chunk* FindChunk(const ChunkFile& file, std::string_view id) {
  for (const Chunk& chunk : file.chunks) {
    if (chunk.id == id) {
      return &chunk;
    }
  }
  return nullptr;
}

// A failed read also gives nothing; its sentence is dropped. Any bytes past the first 24 are
// ignored.
std::optional<AcidChunk> ReadAcid(int fd, const Chunk& chunk) {
  unsigned char bytes[kAcidDataSize];
  if (chunk.size < kAcidDataSize ||
      !ReadExactly(fd, bytes, sizeof bytes, chunk.DataOffset(), "short").empty()) {
    return std::nullopt;
  }
  AcidChunk acid;
  // The offsets are 0, 4, 6, 8, 12, 16, 18 and 20, for 24 bytes. They are read little-endian even
  // in an AIFF file, with the floats taken from their bit patterns.
  acid.flags = Get32(bytes, false);
  acid.rootNote = Get16(bytes + 4);
  acid.unknown1 = Get16(bytes + 6);
  acid.unknown2 = std::bit_cast<float>(Get32(bytes + 8, false));
  acid.beats = Get32(bytes + 12, false);
  acid.meterDenominator = Get16(bytes + 16);
  acid.meterNumerator = Get16(bytes + 18);
  acid.tempo = std::bit_cast<float>(Get32(bytes + 20, false));
  return acid;
}

// The 4-byte id, the size 24 and the 24 data bytes make 32 bytes. The size is even, so no pad byte
// is needed. The fields are in ReadAcid's order, so ReadAcid reads these bytes back as they were
// given.
std::string AcidChunkBytes(const AcidChunk& acid) {
  std::string out(kAcidId);
  Put32(out, static_cast<std::uint32_t>(kAcidDataSize));
  Put32(out, acid.flags);
  Put16(out, acid.rootNote);
  Put16(out, acid.unknown1);
  Put32(out, std::bit_cast<std::uint32_t>(acid.unknown2));
  Put32(out, acid.beats);
  Put16(out, acid.meterDenominator);
  Put16(out, acid.meterNumerator);
  Put32(out, std::bit_cast<std::uint32_t>(acid.tempo));
  return out;
}

}  // namespace tags
