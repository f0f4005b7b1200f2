// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/audio_formats.h"

#include <algorithm>
#include <vector>

#include "core/ascii.h"

namespace loops {
namespace {

bool At(std::string_view head, std::string_view magic, std::size_t at = 0) {
  return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

bool IsRiffWave(std::string_view head) {
  return At(head, "RIFF") && At(head, "WAVE", 8);
}
// The 64-bit and big-endian kinds of WAV, which libsndfile reads and tags never go into.
bool IsOtherWave(std::string_view head) {
  return (At(head, "RIFX") || At(head, "RF64") || At(head, "BW64")) && At(head, "WAVE", 8);
}
// Sony Wave64 opens with the GUID of its "riff" chunk, whose first four bytes spell it.
bool IsWave64(std::string_view head) {
  return At(head, "riff\x2e\x91\xcf\x11");
}
bool IsAiff(std::string_view head) {
  return At(head, "FORM") && (At(head, "AIFF", 8) || At(head, "AIFC", 8));
}
bool IsCaf(std::string_view head) {
  return At(head, "caff");
}
bool IsFlac(std::string_view head) {
  return At(head, "fLaC");
}
// An Ogg stream's first page holds one packet, the codec's first header, from byte 28.
bool IsOgg(std::string_view head) {
  return At(head, "OggS");
}
bool IsOggVorbis(std::string_view head) {
  return IsOgg(head) && At(head, "\x01vorbis", 28);
}
bool IsOggOpus(std::string_view head) {
  return IsOgg(head) && At(head, "OpusHead", 28);
}
// An ID3v2 tag, or straight away an MPEG audio frame's sync bits.
bool IsMpeg(std::string_view head) {
  return At(head, "ID3") || (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
                             (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0);
}

using enum FormatId;

}  // namespace

// In the order of their ids, which is the order the heads are tried (a WAV before the RF64
// kinds, Ogg Vorbis and Opus before other Ogg), and the families named.
const std::array<AudioFormat, kFormatCount> kAudioFormats = {{
    {Wav, "WAV", "WAV", {"wav", "wave", "bwf"}, IsRiffWave},
    {Rf64, "WAV", "RF64, BW64 or RIFX", {"rf64"}, IsOtherWave},
    {Wave64, "W64", "W64", {"w64"}, IsWave64},
    {Aiff, "AIFF", "AIFF", {"aif", "aiff", "aifc"}, IsAiff},
    {Caf, "CAF", "CAF", {"caf"}, IsCaf},
    {Flac, "FLAC", "FLAC", {"flac"}, IsFlac},
    {OggVorbis, "Ogg", "Ogg Vorbis", {"ogg", "oga"}, IsOggVorbis},
    {OggOpus, "Ogg", "Ogg Opus", {"opus"}, IsOggOpus},
    {OtherOgg, "Ogg", "Ogg FLAC, Speex or other Ogg", {}, IsOgg},
    {Mp3, "MP3", "MP3", {"mp3"}, IsMpeg},
}};

const AudioFormat* FormatOfHead(std::string_view head) {
  for (const AudioFormat& format : kAudioFormats) {
    if (format.startsWith(head)) {
      return &format;
    }
  }
  return nullptr;
}

bool HasAudioExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) {
    return false;
  }
  const std::string extension = core::AsciiLowered(name.substr(dot + 1));
  return std::any_of(kAudioFormats.begin(), kAudioFormats.end(), [&](const AudioFormat& format) {
    return !extension.empty() && std::find(format.extensions.begin(), format.extensions.end(),
                                           extension) != format.extensions.end();
  });
}

std::string FormatNames(std::string_view lastJoin) {
  // Each family once, in the table's order.
  std::vector<std::string_view> names;
  for (const AudioFormat& format : kAudioFormats) {
    if (std::find(names.begin(), names.end(), format.family) == names.end()) {
      names.push_back(format.family);
    }
  }
  std::string sentence;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      sentence += i + 1 == names.size() ? std::string(lastJoin) : std::string(", ");
    }
    sentence += names[i];
  }
  return sentence;
}

std::size_t Id3v2Size(std::string_view head) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
  if (head.size() < 10 || head.substr(0, 3) != "ID3") {
    return 0;
  }
  std::size_t size = 0;
  for (std::size_t i = 6; i < 10; ++i) {
    if ((byte(i) & 0x80) != 0) {
      return 0;  // not a synchsafe size: no tag
    }
    size = (size << 7) | byte(i);
  }
  const bool footer = (byte(5) & 0x10) != 0;
  return 10 + size + (footer ? 10 : 0);
}

}  // namespace loops
