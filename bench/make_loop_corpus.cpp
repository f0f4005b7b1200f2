// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a corpus of loop files for the loop-file benchmark: drum loops (a kick on every
// beat, a hi-hat on every off-beat) of 4, 8 or 16 beats at 70 to 175 BPM, 1 to 10 s long,
// as WAV, FLAC and Ogg Vorbis in turn, at 44100 Hz, mono (or stereo: the right channel a
// little quieter), in folders of 100. One loop in three is cut 20 to 300 ms off its grid;
// one name in three carries its tempo. What each file truly is goes to FOLDER/truth.csv
// (path,tempo,beats,trim_ms) for the accuracy check.
// Repeatable: the same count gives the same files.
//
//   make_loop_corpus FOLDER COUNT [CHANNELS (1 or 2; default 1)]

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "loops/testing/audio_writer.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT [CHANNELS]\n", argv[0]);
    return 2;
  }
  const bool stereo = argc == 4 && std::stoi(argv[3]) == 2;
  using loops::testing::Format;
  const std::filesystem::path root = argv[1];
  const int count = std::stoi(argv[2]);
  std::mt19937 random(1211);
  std::uniform_real_distribution<double> tempos(70, 175);
  std::uniform_real_distribution<double> trims(0.02, 0.3);
  struct Kind {
    const char* extension;
    Format format;
  };
  const Kind kinds[] = {{"wav", Format::Wav}, {"flac", Format::Flac}, {"ogg", Format::OggVorbis}};
  std::filesystem::create_directories(root);
  std::ofstream truth(root / "truth.csv");
  truth << "path,tempo,beats,trim_ms\n";
  for (int i = 0; i < count; ++i) {
    const Kind& kind = kinds[i % 3];
    // A whole or a tenth of a BPM, as makers set them.
    const double tempo = std::round(tempos(random) * (i % 2 == 0 ? 1 : 10)) / (i % 2 == 0 ? 1 : 10);
    int beats = 16;
    while (beats > 4 && beats * 60 / tempo > 10) {
      beats /= 2;
    }
    while (beats * 60 / tempo < 1) {
      beats *= 2;
    }
    const double trim = i % 3 == 2 ? (random() % 2 == 0 ? -1 : 1) * trims(random) : 0.0;
    char folderName[32];
    std::snprintf(folderName, sizeof folderName, "set%d", i / 100);
    char name[64];
    if (i % 3 == 1) {
      std::snprintf(name, sizeof name, "loop%d %g BPM.%s", i, tempo, kind.extension);
    } else {
      std::snprintf(name, sizeof name, "loop%d.%s", i, kind.extension);
    }
    const std::filesystem::path folder = root / folderName;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    truth << '"' << path.string() << "\"," << tempo << ',' << beats << ',' << trim * 1000 << '\n';
    if (std::filesystem::exists(path)) {
      continue;
    }
    const loops::testing::DrumLoop loop{tempo, beats, trim, 44100};
    const auto sound = loop.Samples();
    const auto channel = [&](float gain) {
      return [&sound, gain](std::int64_t frame) {
        return gain * sound[static_cast<std::size_t>(frame)];
      };
    };
    const std::string error =
        stereo ? loops::testing::WriteChannels(path, kind.format, loop.Frames(), loop.rate,
                                               {channel(1.0f), channel(0.8f)})
               : loops::testing::WriteAudio(path, kind.format, loop.Frames(), loop.rate,
                                            channel(1.0f));
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
