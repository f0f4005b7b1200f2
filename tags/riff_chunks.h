// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chunks of a RIFF WAVE or an AIFF file, listed from an open file, and the acid chunk
// in which a WAV loop tells its beats and tempo to the programs that play loops. Reads
// through pread; never throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tags {

struct Chunk {
  std::string id;           // four characters: "fmt ", "data", "ID3 "...
  std::int64_t offset = 0;  // of its eight-byte header
  std::int64_t size = 0;    // of its data, without the pad byte that makes it even
  std::int64_t DataOffset() const { return offset + 8; }
  std::int64_t End() const { return offset + 8 + size + (size & 1); }
};

struct ChunkFile {
  bool bigEndian = false;     // AIFF's FORM; RIFF is little-endian
  std::int64_t formEnd = 0;   // where the RIFF or FORM header says the file ends
  std::vector<Chunk> chunks;  // in file order
};

struct ChunkListing {
  std::optional<ChunkFile> file;
  std::string error;        // when there is none: "Its RIFF header does not give its length."
  bool readFailed = false;  // the error is the file's reading, not its chunks
};

// The chunks of a RIFF WAVE, AIFF or AIFF-C file of `fileSize` bytes. A file whose header
// claims more bytes than it has, or whose chunks run past it, is refused: a copy could
// not keep what such a file means. The last chunk may lack its pad byte.
ChunkListing ListChunks(int fd, std::int64_t fileSize);

// A chunk's id as a sentence may show it: bytes outside printable ASCII as "\xNN":
//   PrintableId("fmt ")        -> "fmt "
//   PrintableId("a\x01\xFFz")  -> "a\x01\xFFz" (as text, the escapes spelt out)
std::string PrintableId(std::string_view id);

// The first chunk with the id, or nothing.
const Chunk* FindChunk(const ChunkFile& file, std::string_view id);

// The acid chunk's 24 bytes, little-endian. The fields no tool documents are kept as read.
struct AcidChunk {
  static constexpr std::uint32_t kOneShot = 0x01;
  static constexpr std::uint32_t kRootNote = 0x02;  // rootNote holds the loop's key
  static constexpr std::uint32_t kStretch = 0x04;

  std::uint32_t flags = kStretch;  // a loop that may be stretched to the song's tempo
  std::uint16_t rootNote = 60;
  std::uint16_t unknown1 = 0x8000;
  float unknown2 = 0;
  std::uint32_t beats = 0;
  std::uint16_t meterDenominator = 4;
  std::uint16_t meterNumerator = 4;
  float tempo = 0;
};

inline constexpr std::string_view kAcidId = "acid";
inline constexpr std::int64_t kAcidDataSize = 24;

// The acid chunk's fields, or nothing when the chunk is too short to be one.
std::optional<AcidChunk> ReadAcid(int fd, const Chunk& chunk);

// The whole chunk, header included: 32 bytes.
std::string AcidChunkBytes(const AcidChunk& acid);

}  // namespace tags
