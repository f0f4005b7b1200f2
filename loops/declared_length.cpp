// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/declared_length.h"

#include <string_view>

namespace loops {
namespace {

// Chunks past this many are not looked through: a header is a few of them.
constexpr int kMostChunks = 64;

std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::uint64_t Big(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Bytes a frame takes in a WAV's "fmt " chunk body: its block align, for the codings whose
// frames are all alike (PCM, IEEE float, A-law, mu-law, and the extensible kind of them).
std::optional<std::uint64_t> FrameBytes(std::string_view fmt) {
  if (fmt.size() < 16) {
    return std::nullopt;
  }
  const std::uint64_t coding = Little(fmt, 0, 2);
  const std::uint64_t align = Little(fmt, 12, 2);
  const bool fixed = coding == 1 || coding == 3 || coding == 6 || coding == 7 || coding == 0xFFFE;
  return fixed && align > 0 ? std::optional(align) : std::nullopt;
}

// A WAV: "RIFF", its size and "WAVE", then chunks of a four-letter id, a 32-bit size and
// the body, each padded to an even size. Wave64: 16-byte ids whose first four letters name
// them, 64-bit sizes that count the chunk's 24-byte head, bodies padded to 8 bytes.
std::optional<std::int64_t> WaveFrames(const ReadBytes& read, bool wave64) {
  const std::size_t idBytes = wave64 ? 16 : 4;
  const std::size_t sizeBytes = wave64 ? 8 : 4;
  const std::uint64_t align = wave64 ? 8 : 2;
  std::uint64_t offset = wave64 ? 40 : 12;
  std::optional<std::uint64_t> frameBytes;
  for (int chunk = 0; chunk < kMostChunks; ++chunk) {
    const std::string head = read(static_cast<std::int64_t>(offset), idBytes + sizeBytes);
    if (head.size() < idBytes + sizeBytes) {
      return std::nullopt;
    }
    const std::string_view id = std::string_view(head).substr(0, 4);
    std::uint64_t size = Little(head, idBytes, sizeBytes);
    if (wave64) {
      if (size < 24) {
        return std::nullopt;
      }
      size -= 24;
    }
    const std::uint64_t body = offset + idBytes + sizeBytes;
    if (id == "fmt ") {
      frameBytes = FrameBytes(read(static_cast<std::int64_t>(body), 16));
    } else if (id == "data") {
      const bool unsized = !wave64 && (size == 0 || size == 0xFFFFFFFF);
      if (!frameBytes || unsized) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(size / *frameBytes);
    }
    offset = body + (size + align - 1) / align * align;
  }
  return std::nullopt;
}

// An AIFF: "FORM", its size and "AIFF" or "AIFC", then big-endian chunks; COMM gives the
// channels, then the frames.
std::optional<std::int64_t> AiffFrames(const ReadBytes& read) {
  std::uint64_t offset = 12;
  for (int chunk = 0; chunk < kMostChunks; ++chunk) {
    const std::string head = read(static_cast<std::int64_t>(offset), 8);
    if (head.size() < 8) {
      return std::nullopt;
    }
    const std::uint64_t size = Big(head, 4, 4);
    if (std::string_view(head).substr(0, 4) == "COMM") {
      const std::string comm = read(static_cast<std::int64_t>(offset + 8), 6);
      if (comm.size() < 6) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(Big(comm, 2, 4));
    }
    offset += 8 + (size + 1) / 2 * 2;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> DeclaredFrames(FormatId format, const ReadBytes& read) {
  switch (format) {
    case FormatId::Wav:
      return WaveFrames(read, false);
    case FormatId::Wave64:
      return WaveFrames(read, true);
    case FormatId::Aiff:
      return AiffFrames(read);
    default:
      return std::nullopt;
  }
}

}  // namespace loops
