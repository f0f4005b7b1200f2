// SPDX-License-Identifier: GPL-3.0-or-later
// What --to makes, measured against what it should: generated loops whose hits, key and
// wrap are known (drum loops, chords in keys, pads whose partials make whole cycles),
// stereo, at 44.1, 48 and 96 kHz, each conformed stretched and on tape through the tool's
// own library, its copy read back by the reader and compared with its source:
//   exact    frames, count and tempo read back as made
//   hits     how far each drum hit lands from where the stretch puts it (median, 95th %)
//   key      the key heard in the copy: the source's stretched, moved by the speed on tape
//   wrap     the step from the copy's last frame to its first against the largest step
//            inside (the source's; on tape, whose steps move with the pitch, the copy's),
//            and the level of a pad's first and last 20 ms against its source's
// The loops are written to FOLDER/loops (named with their tempo, as the timing in
// bench/conform_check.sh reads them) and the copies to FOLDER/copies.
//
//   conform_check FOLDER

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "conform/conforming.h"
#include "loops/key_finding.h"
#include "loops/loop_reading.h"
#include "loops/testing/audio_measures.h"
#include "loops/testing/audio_writer.h"
#include "loops/testing/sounds.h"

namespace {

namespace fs = std::filesystem;
using loops::testing::Quantile;

struct Loop {
  std::string kind;  // "drums", "chords", "pad"
  double tempo;
  int beats;
  double to;
  std::vector<float> samples;
  std::optional<loops::Key> key;
};

// A pad of five partials, each making whole cycles in the loop: it wraps as smoothly as it
// runs anywhere else.
std::vector<float> WholeCyclePad(double seconds, int rate) {
  std::vector<float> pad(static_cast<std::size_t>(std::llround(seconds * rate)));
  for (std::size_t i = 0; i < pad.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double sample = 0;
    for (const double hertz : {220.0, 277.0, 330.0, 441.0, 554.0}) {
      sample += std::sin(2 * std::numbers::pi * std::round(hertz * seconds) / seconds * t) / 6;
    }
    pad[i] = static_cast<float>(sample);
  }
  return pad;
}

std::vector<Loop> LoopsAt(int rate) {
  std::vector<Loop> loops;
  const struct {
    double tempo;
    int beats;
    double to;
  } drums[] = {{90, 4, 174}, {128, 8, 120}, {100, 16, 140}, {140, 4, 100},
               {75, 8, 128}, {170, 8, 85},  {120, 4, 123},  {96, 4, 150}};
  for (const auto& d : drums) {
    loops.push_back({"drums",
                     d.tempo,
                     d.beats,
                     d.to,
                     loops::testing::DrumLoop{d.tempo, d.beats, 0, rate}.Samples(),
                     {}});
  }
  const struct {
    int tonic;
    bool minor;
    double tempo;
    double to;
  } chords[] = {{9, true, 120, 100}, {0, false, 100, 128}, {7, false, 140, 90},
                {2, true, 90, 110},  {4, true, 110, 174},  {5, false, 128, 140}};
  for (const auto& c : chords) {
    const loops::testing::ChordLoop chord{
        c.tonic, {{0, c.minor}, {5, c.minor}, {7, false}, {0, c.minor}}, c.tempo, rate};
    loops.push_back({"chords", c.tempo, 16, c.to, chord.Samples(),
                     loops::Key{c.tonic, c.minor ? loops::Mode::Minor : loops::Mode::Major}});
  }
  for (const double to : {97.0, 112.0, 131.0, 174.0}) {
    loops.push_back({"pad", 120, 4, to, WholeCyclePad(2, rate), {}});
  }
  return loops;
}

// Both channels of a stereo file: the left as made, the right a little quieter.
void Write(const fs::path& path, const std::vector<float>& samples, int rate) {
  const auto at = [&](double gain) {
    return [&samples, gain](std::int64_t frame) {
      return static_cast<float>(gain) * samples[static_cast<std::size_t>(frame)];
    };
  };
  const std::string error = loops::testing::WriteChannels(path, loops::testing::Format::Wav,
                                                          static_cast<std::int64_t>(samples.size()),
                                                          rate, {at(1.0), at(0.8)});
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    std::exit(1);
  }
}

// The left channel of a file.
std::vector<float> Left(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return {};
  }
  std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  std::vector<float> left;
  for (std::size_t i = 0; i < interleaved.size(); i += static_cast<std::size_t>(info.channels)) {
    left.push_back(interleaved[i]);
  }
  return left;
}

std::optional<loops::Key> KeyOf(const std::vector<float>& samples, int rate) {
  loops::KeyFinder finder(rate);
  finder.Add(samples);
  const auto heard = finder.FindKey();
  return heard ? std::optional(heard->key) : std::nullopt;
}

struct Tally {
  int copies = 0;
  int exact = 0;
  std::vector<double> hitErrors;
  int keysRight = 0;
  int keys = 0;
  double worstWrap = 0;  // the copy's step across the wrap over the largest inside
  double lowestEdge = std::numeric_limits<double>::infinity();
  int padsWrapped = 0;
  int pads = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  std::map<std::string, Tally> tallies;
  for (const int rate : {44100, 48000, 96000}) {
    const std::vector<Loop> loops = LoopsAt(rate);
    for (std::size_t n = 0; n < loops.size(); ++n) {
      const Loop& loop = loops[n];
      char name[96];
      std::snprintf(name, sizeof name, "%s%02zu %g BPM.wav", loop.kind.c_str(), n, loop.tempo);
      const fs::path source = root / "loops" / std::to_string(rate) / name;
      fs::create_directories(source.parent_path());
      Write(source, loop.samples, rate);
      const loops::LoopResult read =
          loops::ReadLoopFile(source, {.beats = loop.beats, .range = {}, .listen = true});
      if (!read.reading) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), read.error.c_str());
        return 1;
      }
      for (const conform::Method method : {conform::Method::Stretch, conform::Method::Tape}) {
        const std::string methodName(conform::MethodName(method));
        Tally& tally = tallies[methodName];
        const conform::Conformed made = conform::ConformLoopFile(
            source, *read.reading, root / "copies" / methodName / std::to_string(rate),
            {.tempo = loop.to, .method = method, .force = true});
        ++tally.copies;
        if (made.outcome != conform::ConformOutcome::Made) {
          std::printf("%s %s: not made: %s\n", methodName.c_str(), source.c_str(),
                      made.reason.c_str());
          continue;
        }
        const conform::Shape& shape = made.shape;
        const loops::LoopResult back =
            loops::ReadLoopFile(made.path, {.beats = {}, .range = {}, .listen = false});
        if (back.reading && back.reading->frames == shape.framesOut &&
            shape.framesOut == std::llround(shape.beatsOut * 60 * rate / loop.to) &&
            back.reading->beats == shape.beatsOut && back.reading->tempo == shape.tempoOut) {
          ++tally.exact;
        } else {
          std::printf("%s %s: does not read back as made\n", methodName.c_str(), made.path.c_str());
        }
        const std::vector<float> copy = Left(made.path);
        if (loop.kind == "drums") {
          std::vector<double> hits;
          for (int half = 0; half < 2 * loop.beats; ++half) {
            hits.push_back(half * 30 / loop.tempo);
          }
          const std::vector<double> errors =
              loops::testing::HitErrors(loop.samples, copy, hits, rate, rate);
          tally.hitErrors.insert(tally.hitErrors.end(), errors.begin(), errors.end());
        }
        if (loop.key) {
          ++tally.keys;
          const std::optional<loops::Key> heard = KeyOf(copy, rate);
          tally.keysRight += heard && heard == shape.keyOut ? 1 : 0;
          if (!(heard && heard == shape.keyOut)) {
            std::printf("%s %s: key %s, %s expected\n", methodName.c_str(), made.path.c_str(),
                        heard ? loops::KeyName(*heard).c_str() : "none",
                        shape.keyOut ? loops::KeyName(*shape.keyOut).c_str() : "none");
          }
        }
        // Across the wrap, against the largest step inside: the source's where the pitch is
        // kept; on tape the copy's own, whose pitch, and so its steps, moved with the speed.
        const double wrap =
            loops::testing::WrapStep(copy) /
            loops::testing::LargestStep(method == conform::Method::Tape ? copy : loop.samples);
        tally.worstWrap = std::max(tally.worstWrap, wrap);
        if (loop.kind == "pad") {
          ++tally.pads;
          tally.padsWrapped += wrap <= 1 ? 1 : 0;
          tally.lowestEdge =
              std::min(tally.lowestEdge, loops::testing::EdgeLevel(copy, rate, 0.02) /
                                             loops::testing::EdgeLevel(loop.samples, rate, 0.02));
        }
      }
    }
  }
  for (const auto& [method, tally] : tallies) {
    std::printf(
        "%-8s %d copies at 44.1, 48 and 96 kHz, %d exact and read back as made; hits: median "
        "%.2f ms, 95th percentile %.2f ms, largest %.2f ms (%zu hits); keys %d of %d as "
        "expected; wrap: pads %d of %d no larger a step across it than inside, the largest "
        "over the largest inside %.2f (all loops); pads' edges at least %.2f of the source's "
        "level there\n",
        method.c_str(), tally.copies, tally.exact, Quantile(tally.hitErrors, 0.5),
        Quantile(tally.hitErrors, 0.95), Quantile(tally.hitErrors, 1), tally.hitErrors.size(),
        tally.keysRight, tally.keys, tally.padsWrapped, tally.pads, tally.worstWrap,
        tally.lowestEdge);
  }
  return 0;
}
