// SPDX-License-Identifier: GPL-3.0-or-later
// Loops made longer and shorter in memory: their hits where they belong, their pitch kept
// or moved, and their wrap closed.

#include "conform/loop_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "loops/key_finding.h"
#include "loops/testing/audio_measures.h"
#include "loops/testing/audio_writer.h"
#include "loops/testing/sounds.h"

namespace {

using loops::testing::Quantile;

constexpr int kRate = 44100;

conform::Channels Mono(std::vector<float> sound) {
  return {std::move(sound)};
}

// Where a drum loop's hits are: every half beat.
std::vector<double> Hits(double tempo, int beats) {
  std::vector<double> hits;
  for (int half = 0; half < 2 * beats; ++half) {
    hits.push_back(half * 30 / tempo);
  }
  return hits;
}

TEST(LoopStretch, HitsStayWhereTheStretchPutsThem) {
  const struct {
    double tempo;
    int beats;
    double to;
    int beatsOut;
  } cases[] = {{90, 4, 174, 8}, {128, 8, 120, 8}, {100, 16, 140, 16}, {140, 4, 100, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempo << " to " << c.to);
    const std::vector<float> source = loops::testing::DrumLoop{c.tempo, c.beats}.Samples();
    const auto frames = std::llround(c.beatsOut * 60.0 * kRate / c.to);
    for (const bool tape : {false, true}) {
      const conform::Channels copy = tape ? conform::TapeLoop(Mono(source), frames, kRate)
                                          : conform::StretchLoop(Mono(source), frames, kRate);
      ASSERT_EQ(copy.front().size(), static_cast<std::size_t>(frames));
      const std::vector<double> errors =
          loops::testing::HitErrors(source, copy.front(), Hits(c.tempo, c.beats), kRate, kRate);
      ASSERT_GE(errors.size(), static_cast<std::size_t>(c.beats));
      EXPECT_LT(Quantile(errors, 0.5), tape ? 0.2 : 2) << (tape ? "tape" : "stretch");
      EXPECT_LT(Quantile(errors, 0.95), tape ? 0.2 : 6) << (tape ? "tape" : "stretch");
    }
  }
}

// A pad whose partials make whole cycles in the loop wraps as smoothly as anywhere; its
// copy must too (no step across the wrap larger than its steps inside, to a hundredth: a
// click is many times as large), with no edge faded.
TEST(LoopStretch, TheWrapIsClosed) {
  const double seconds = 2;
  std::vector<float> pad(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < pad.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double sample = 0;
    for (const int cycles : {441, 556, 661, 882, 1112}) {
      sample += std::sin(2 * std::numbers::pi * cycles / seconds * t) / 5;
    }
    pad[i] = static_cast<float>(sample);
  }
  for (const double stretch : {0.93, 1.07, 1.5}) {
    SCOPED_TRACE(stretch);
    const auto frames = std::llround(static_cast<double>(pad.size()) * stretch);
    for (const bool tape : {false, true}) {
      const conform::Channels copy = tape ? conform::TapeLoop(Mono(pad), frames, kRate)
                                          : conform::StretchLoop(Mono(pad), frames, kRate);
      EXPECT_LE(loops::testing::WrapStep(copy.front()),
                1.01 * loops::testing::LargestStep(copy.front()))
          << (tape ? "tape" : "stretch");
      EXPECT_GT(loops::testing::EdgeLevel(copy.front(), kRate, 0.02), 0.7);
    }
  }
}

std::optional<loops::Key> KeyOf(const std::vector<float>& sound) {
  loops::KeyFinder finder(kRate);
  finder.Add(sound);
  const auto heard = finder.FindKey();
  return heard ? std::optional(heard->key) : std::nullopt;
}

TEST(LoopStretch, ThePitchStaysWhenStretchedAndMovesOnTape) {
  const std::vector<float> chords =
      loops::testing::ChordLoop{9, {{0, true}, {5, true}, {7, false}, {0, true}}}.Samples();
  ASSERT_EQ(KeyOf(chords), (loops::Key{9, loops::Mode::Minor}));
  // A fifth of the length more: on tape, slower by a fifth's worth of octave, four semitones
  // lower (3.86).
  const auto frames = std::llround(static_cast<double>(chords.size()) * 1.25);
  EXPECT_EQ(KeyOf(conform::StretchLoop(Mono(chords), frames, kRate).front()),
            (loops::Key{9, loops::Mode::Minor}));
  EXPECT_EQ(KeyOf(conform::TapeLoop(Mono(chords), frames, kRate).front()),
            (loops::Key{5, loops::Mode::Minor}));
}

}  // namespace
