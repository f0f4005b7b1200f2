// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/audio_formats.h"

#include <algorithm>

#include "core/ascii.h"

namespace loops {
namespace {

bool At(std::string_view head, std::string_view magic, std::size_t at = 0) {
  return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

bool IsRiffWave(std::string_view head) {
  return (At(head, "RIFF") || At(head, "RIFX") || At(head, "RF64") || At(head, "BW64")) &&
         At(head, "WAVE", 8);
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
bool IsOgg(std::string_view head) {
  return At(head, "OggS");
}
// An ID3v2 tag, or straight away an MPEG audio frame's sync bits.
bool IsMpeg(std::string_view head) {
  return At(head, "ID3") || (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
                             (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0);
}

}  // namespace

const std::array<AudioFormat, 7> kAudioFormats = {{
    {"WAV", {"wav", "wave", "bwf", "rf64"}, IsRiffWave},
    {"W64", {"w64"}, IsWave64},
    {"AIFF", {"aif", "aiff", "aifc"}, IsAiff},
    {"CAF", {"caf"}, IsCaf},
    {"FLAC", {"flac"}, IsFlac},
    {"Ogg", {"ogg", "oga", "opus"}, IsOgg},
    {"MP3", {"mp3"}, IsMpeg},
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
  std::string names;
  for (std::size_t i = 0; i < kAudioFormats.size(); ++i) {
    if (i > 0) {
      names += i + 1 == kAudioFormats.size() ? std::string(lastJoin) : std::string(", ");
    }
    names += kAudioFormats[i].name;
  }
  return names;
}

}  // namespace loops
