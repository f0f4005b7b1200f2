// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the material that listening is measured on, beside the drum loops of
// make_loop_corpus: loops with no hits to follow (pads, drones, noise beds, each cut at a
// whole count of beats), busy hand percussion at 85 to 100 BPM, and one-shots (kicks,
// snares, toms, claps, crashes); then hand percussion cut 20 to 150 ms off its grid, and
// drum hits at random times (5 to 20 in 2 to 8 s), as WAV, mono at 44100 Hz. What each
// file is goes to FOLDER/truth.csv (path,kind,tempo,beats,trim_ms); a one-shot's and the
// random hits' tempo and beats are 0.
// Repeatable: the same count gives the same files.
//
//   make_listening_corpus FOLDER COUNT_OF_EACH_KIND

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "loops/testing/audio_writer.h"
#include "loops/testing/sounds.h"

namespace {

using loops::testing::Format;

bool Write(const std::filesystem::path& path, const std::vector<float>& sound) {
  if (std::filesystem::exists(path)) {
    return true;
  }
  const std::string error = loops::testing::WriteAudio(
      path, Format::Wav, static_cast<std::int64_t>(sound.size()), 44100,
      [&](std::int64_t frame) { return sound[static_cast<std::size_t>(frame)]; });
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  return error.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT_OF_EACH_KIND\n", argv[0]);
    return 2;
  }
  using namespace loops::testing;
  const std::filesystem::path root = argv[1];
  const int count = std::stoi(argv[2]);
  std::mt19937 random(2112);
  std::filesystem::create_directories(root);
  std::ofstream truth(root / "truth.csv");
  truth << "path,kind,tempo,beats,trim_ms\n";
  const auto file = [&](const char* kind, int i) {
    const std::filesystem::path folder = root / kind;
    std::filesystem::create_directories(folder);
    return folder / (std::string(kind) + std::to_string(i) + ".wav");
  };

  const struct {
    const char* name;
    Sustain kind;
  } sustained[] = {{"pad", Sustain::Pad}, {"drone", Sustain::Drone}, {"noise", Sustain::Noise}};
  for (const auto& kind : sustained) {
    for (int i = 0; i < count; ++i) {
      // Whole tempos from 70 to 170, cut at 4, 8 or 16 beats: 1.4 to 14 s.
      const int tempo = 70 + static_cast<int>(random() % 101);
      const int beats = 4 << (random() % 3);
      const auto path = file(kind.name, i);
      truth << path.string() << ',' << kind.name << ',' << tempo << ',' << beats << ",0\n";
      const SustainedLoop loop{kind.kind, beats * 60.0 / tempo, static_cast<unsigned>(i + 1)};
      if (!Write(path, loop.Samples())) {
        return 1;
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    const double tempo = 85 + static_cast<int>(random() % 151) / 10.0;
    const int beats = random() % 2 == 0 ? 4 : 8;
    const double swing = static_cast<int>(random() % 5) * 0.05;  // none to a fifth
    const auto path = file("percussion", i);
    truth << path.string() << ",percussion," << tempo << ',' << beats << ",0\n";
    if (!Write(path, HandPercussion{tempo, beats, swing, static_cast<unsigned>(i + 1)}.Samples())) {
      return 1;
    }
  }

  const struct {
    const char* name;
    Hit hit;
    double shortest;  // seconds
    double longest;
  } hits[] = {{"kick", Hit::Kick, 0.15, 1.5},
              {"snare", Hit::Snare, 0.15, 1.2},
              {"tom", Hit::Tom, 0.4, 2.5},
              {"clap", Hit::Clap, 0.2, 1.2},
              {"crash", Hit::Crash, 1.0, 4.0}};
  for (const auto& hit : hits) {
    std::uniform_real_distribution<double> length(hit.shortest, hit.longest);
    for (int i = 0; i < count; ++i) {
      const auto path = file(hit.name, i);
      truth << path.string() << ',' << hit.name << ",0,0,0\n";
      if (!Write(path, OneShot{hit.hit, length(random), static_cast<unsigned>(i + 1)}.Samples())) {
        return 1;
      }
    }
  }

  // Made after the rest, so that the files above stay as they were.
  std::uniform_real_distribution<double> trims(0.02, 0.15);
  for (int i = 0; i < count; ++i) {
    const double tempo = 85 + static_cast<int>(random() % 151) / 10.0;
    const int beats = random() % 2 == 0 ? 4 : 8;
    const double trim = (random() % 2 == 0 ? -1 : 1) * trims(random);
    const auto path = file("percussion-cut", i);
    truth << path.string() << ",percussion-cut," << tempo << ',' << beats << ',' << trim * 1000
          << '\n';
    const HandPercussion loop{tempo, beats, 0.05, static_cast<unsigned>(i + 101), 44100, trim};
    if (!Write(path, loop.Samples())) {
      return 1;
    }
  }
  std::uniform_real_distribution<double> lengths(2, 8);
  for (int i = 0; i < count; ++i) {
    const double seconds = lengths(random);
    const int hitCount = 5 + static_cast<int>(random() % 16);
    const auto path = file("scattered", i);
    truth << path.string() << ",scattered,0,0,0\n";
    if (!Write(path, ScatteredHits{seconds, hitCount, static_cast<unsigned>(i + 1)}.Samples())) {
      return 1;
    }
  }
  return 0;
}
