// SPDX-License-Identifier: GPL-3.0-or-later
// The key of sounds made here, note by note: chords in a key at any tuning and rate, a
// doubtful key where two fit alike, and none where a gate says the pitches name none.

#include "loops/key_finding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "loops/testing/sounds.h"

namespace {

using loops::Key;
using loops::Mode;

struct Partial {
  double ratio;
  double level;
};

// A harmonic tone's first four partials, as a plain synthesiser's.
const std::vector<Partial> kHarmonic = {{1, 1}, {2, 0.5}, {3, 0.33}, {4, 0.25}};

// One group of notes (MIDI numbers, fractions of a semitone allowed) after another, each
// `seconds` long and struck, of tones made of `partials`. `wander`: each note is played
// that many semitones off, at most, at random: voices out of tune with each other.
std::vector<float> Notes(const std::vector<std::vector<double>>& groups, double seconds, int rate,
                         const std::vector<Partial>& partials = kHarmonic, double wander = 0) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> off(-wander, wander);
  const auto length = static_cast<std::size_t>(seconds * rate);
  std::vector<float> sound(groups.size() * length);
  for (std::size_t group = 0; group < groups.size(); ++group) {
    for (const double note : groups[group]) {
      const double hz = 440 * std::pow(2.0, (note + off(random) - 69) / 12);
      for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        double sample = 0;
        for (const Partial& partial : partials) {
          sample += partial.level * std::sin(2 * std::numbers::pi * hz * partial.ratio * t);
        }
        sound[group * length + i] +=
            static_cast<float>(0.1 * sample * (0.5 + 0.5 * std::exp(-t * 3)));
      }
    }
  }
  return sound;
}

// A triad on `root` with its root two octaves down in the bass.
std::vector<double> Triad(double root, bool minor) {
  return {root, root + (minor ? 3 : 4), root + 7, root - 24};
}

std::optional<loops::HeardKey> KeyOf(const std::vector<float>& sound, int rate = 44100) {
  loops::KeyFinder finder(rate);
  // In blocks of odd sizes, as a decoder hands them over.
  for (std::size_t at = 0; at < sound.size(); at += 10007) {
    finder.Add(std::span(sound).subspan(at, std::min<std::size_t>(10007, sound.size() - at)));
  }
  return finder.FindKey();
}

const std::vector<std::vector<double>> kCMajor = {Triad(60, false), Triad(65, false),
                                                  Triad(67, false), Triad(60, false)};

TEST(KeyFinding, NamesTheKeyAtAnyTuningAndRate) {
  using loops::testing::ChordLoop;
  const auto chords = [](double cents, int rate = 44100) {
    return ChordLoop{0, {{0, false}, {5, false}, {7, false}, {0, false}}, 120, rate, cents}
        .Samples();
  };
  const struct {
    std::vector<float> sound;
    int rate;
    const char* why;
  } cases[] = {
      {chords(0), 44100, "in tune"},
      {chords(-32), 44100, "at A = 432 Hz: a third of a semitone flat"},
      {chords(32), 44100, "a third of a semitone sharp"},
      {chords(-40), 44100, "40 cents flat: nearer the semitone below than its own"},
      {chords(40), 44100, "40 cents sharp"},
      {chords(0, 8000), 8000, "at 8 kHz"},
      {chords(0, 22050), 22050, "at 22.05 kHz"},
      {chords(0, 96000), 96000, "at 96 kHz"},
      {chords(-32, 192000), 192000, "at 192 kHz, and flat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto heard = KeyOf(c.sound, c.rate);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->key, (Key{0, Mode::Major}));
    EXPECT_FALSE(heard->doubtful);
  }
}

// Am F C G fits A minor and C major alike: named, and doubtful. C Am F G leans on C.
TEST(KeyFinding, AKeyANeighbourFitsAsWellIsDoubtful) {
  const auto amFCG = KeyOf(
      Notes({Triad(57, true), Triad(65, false), Triad(60, false), Triad(67, false)}, 2, 44100));
  ASSERT_TRUE(amFCG);
  EXPECT_TRUE(amFCG->doubtful);
  const auto cAmFG = KeyOf(
      Notes({Triad(60, false), Triad(57, true), Triad(65, false), Triad(67, false)}, 2, 44100));
  ASSERT_TRUE(cAmFG);
  EXPECT_EQ(cAmFG->key, (Key{0, Mode::Major}));
  EXPECT_FALSE(cAmFG->doubtful);
}

// Each row is stopped by one gate alone; the others would let it through.
TEST(KeyFinding, NoKeyWhereThePitchesNameNone) {
  std::vector<double> cluster;
  for (int note = 60; note < 72; ++note) {
    cluster.push_back(note);
  }
  std::vector<float> clusterWithScale = Notes({cluster, cluster, cluster, cluster}, 2, 44100);
  const std::vector<double> scale = {60, 62, 64, 65, 67, 69, 71};
  const std::vector<float> scaleSound = Notes({scale, scale, scale, scale}, 2, 44100);
  for (std::size_t i = 0; i < clusterWithScale.size(); ++i) {
    clusterWithScale[i] += 0.3f * scaleSound[i];
  }
  // A bell whose partials lie on the semitones but in no harmonic series' ratios: a major
  // third, an octave and a major sixth, and two octaves and a tone above its note. Its
  // C E G C would sound like A minor.
  const std::vector<Partial> bell = {{1, 1},
                                     {std::pow(2.0, 4 / 12.0), 0.75},
                                     {std::pow(2.0, 21 / 12.0), 0.56},
                                     {std::pow(2.0, 26 / 12.0), 0.42}};
  const struct {
    std::vector<float> sound;
    const char* why;
  } cases[] = {
      {Notes({Triad(60, false)}, 0.8, 44100), "under a second: one chord"},
      {Notes(kCMajor, 2, 44100, kHarmonic, 0.5), "voices out of tune with each other"},
      {clusterWithScale, "all twelve notes, the scale's a little louder: too even"},
      {Notes({{60, 63, 66, 69}, {61, 64, 67, 70}, {60, 63, 66, 69}, {62, 65, 68, 71}}, 2, 44100),
       "diminished chords: like no key's profile"},
      {Notes({{57, 64, 45}, {57, 64, 45}, {55, 62, 43}, {57, 64, 45}}, 2, 44100),
       "fifths with no third: the mode unheard"},
      {Notes({{60}, {64}, {67}, {60}}, 1.5, 44100, bell), "an inharmonic bell playing C E G C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(KeyOf(c.sound));
  }
}

}  // namespace
