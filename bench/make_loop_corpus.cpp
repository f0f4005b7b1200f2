// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a corpus of loop files for the loop-file benchmark: WAV, FLAC and Ogg Vorbis in
// turn, mono at 44100 Hz, each from 1 to 10 s long, in folders of 100, a tempo in one
// name of three. Repeatable: the same count gives the same files.
//
//   make_loop_corpus FOLDER COUNT

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "loops/testing/audio_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
    return 2;
  }
  using loops::testing::Format;
  const std::filesystem::path root = argv[1];
  const int count = std::stoi(argv[2]);
  std::mt19937 random(1211);
  std::uniform_int_distribution<int> seconds(1, 10);
  std::uniform_int_distribution<int> tempo(70, 175);
  struct Kind {
    const char* extension;
    Format format;
  };
  const Kind kinds[] = {{"wav", Format::Wav}, {"flac", Format::Flac}, {"ogg", Format::OggVorbis}};
  const auto sound = [](std::int64_t frame) {
    const auto i = static_cast<double>(frame);
    return 0.3f * static_cast<float>(std::sin(0.031 * i) * std::sin(0.0007 * i));
  };
  for (int i = 0; i < count; ++i) {
    const Kind& kind = kinds[i % 3];
    char folderName[32];
    std::snprintf(folderName, sizeof folderName, "set%d", i / 100);
    char name[64];
    if (i % 3 == 1) {
      std::snprintf(name, sizeof name, "loop%d %d BPM.%s", i, tempo(random), kind.extension);
    } else {
      std::snprintf(name, sizeof name, "loop%d.%s", i, kind.extension);
    }
    const std::filesystem::path folder = root / folderName;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    const std::int64_t frames = 44100 * seconds(random) + i % 97;
    if (std::filesystem::exists(path)) {
      continue;
    }
    const std::string error = loops::testing::WriteAudio(path, kind.format, frames, 44100, sound);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
