// SPDX-License-Identifier: GPL-3.0-or-later
#include "conform/conform_plan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/tempo_form.h"

namespace {

using conform::OutFormat;

// A loop of `beats` beats at `tempo`, at 44.1 kHz, counted by the user.
loops::LoopReading Loop(double tempo, double beats) {
  // Frames are rounded, and the seconds and tempo are worked out again from them. Loop(120, 4)
  // gives 2 s and 88200 frames.
  loops::LoopReading reading;
  reading.sampleRate = 44100;
  reading.frames = std::llround(beats * 60 / tempo * 44100);
  reading.seconds = static_cast<double>(reading.frames) / 44100;
  reading.beats = beats;
  reading.beatsFrom = loops::BeatsSource::Option;
  reading.tempo = core::ConvertBeats(reading.seconds, beats);
  reading.listening = loops::Listening{};
  return reading;
}

// The count that stretches least, the exact frames, and the tempo they make.
TEST(ConformPlan, TheCopyHoldsTheCountThatStretchesLeast) {
  // In the first case, 4 beats at 90 last 2.667 s. At 174, 8 beats last 2.759 s (about 3 % longer)
  // and 4 beats last 1.379 s (about 48 % shorter). In the fourth case, 16 beats at 70 and 64 at
  // 280 both last 13.714 s.
  const struct {
    double tempo;
    double beats;
    double to;
    bool keepCount;
    double beatsOut;
    const char* why;
  } cases[] = {
      {90, 4, 174, false, 8, "a bar at 90 to 174: two bars, 3 % longer, not 48 % shorter"},
      {90, 4, 174, true, 4, "the count kept"},
      {128, 8, 120, false, 8, "near: the same count"},
      {70, 16, 280, false, 64, "four times the count, no more than eight"},
      {240, 64, 40, false, 8, "an eighth of the count, no less"},
      {200, 1, 60, false, 1, "never under one beat"},
  };
  // Each case also checks that the rate stays 44100 and that the frames are the new count at the
  // target tempo, rounded. The tempo is checked against the rounded frames, and the stretch as new
  // frames over old.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Loop(c.tempo, c.beats);
    const conform::Shape shape =
        conform::ShapeOf(reading, {.tempo = c.to, .keepCount = c.keepCount});
    EXPECT_EQ(shape.beatsOut, c.beatsOut);
    EXPECT_EQ(shape.rateOut, 44100);
    EXPECT_EQ(shape.framesOut, std::llround(c.beatsOut * 60 * 44100 / c.to));
    EXPECT_EQ(shape.tempoOut,
              core::ConvertBeats(static_cast<double>(shape.framesOut) / 44100, c.beatsOut));
    EXPECT_NEAR(shape.stretch,
                static_cast<double>(shape.framesOut) / static_cast<double>(reading.frames), 1e-12);
  }
  // At another rate, the frames are that rate's.
  EXPECT_EQ(conform::ShapeOf(Loop(120, 4), {.tempo = 120, .rate = 96000}).framesOut, 192000);
}

// Off its grid, the loop is its beats on the grid: the copy is made from them, and loops on
// the beat.
TEST(ConformPlan, AFileOffItsGridIsConformedFromTheGrid) {
  loops::LoopReading reading = Loop(120, 4);
  // 88200 + 4410 = 92610 frames. The listening puts the loop off its grid at 120 with a 100 ms
  // trim, so only the 88200 frames on the grid are used.
  reading.frames += 4410;  // a 100 ms tail
  reading.seconds = static_cast<double>(reading.frames) / 44100;
  reading.tempo = core::ConvertBeats(reading.seconds, 4);
  reading.listening = loops::Listening{.gridTempo = 120, .onGrid = false, .trimMs = 100};
  const conform::Shape shape = conform::ShapeOf(reading, {.tempo = 120});
  EXPECT_EQ(shape.sourceFrames, 88200);
  EXPECT_EQ(shape.framesOut, 88200);
  EXPECT_EQ(shape.stretch, 1);
}

// The key kept when stretched; moved by the speed on tape.
TEST(ConformPlan, TheKeyMovesOnlyOnTape) {
  loops::LoopReading reading = Loop(120, 4);
  // On tape, 120 to 90 is 4/3 as long, and 12·log2(4/3) ≈ 4.98 rounds to 5 semitones, so tonic 9
  // becomes 4.
  reading.listening->key = loops::Key{9, loops::Mode::Minor};
  EXPECT_EQ(conform::ShapeOf(reading, {.tempo = 90}).keyOut, (loops::Key{9, loops::Mode::Minor}));
  // 120 to 90 on tape: a third longer, five semitones lower (4.98).
  EXPECT_EQ(conform::ShapeOf(reading, {.tempo = 90, .method = conform::Method::Tape}).keyOut,
            (loops::Key{4, loops::Mode::Minor}));
  // A key marked ambiguous gives no key out, even without tape.
  reading.listening->keyAmbiguous = true;
  EXPECT_EQ(conform::ShapeOf(reading, {.tempo = 90}).keyOut, std::nullopt);
}

TEST(ConformPlan, OnlySureLoopsAreConformed) {
  loops::LoopReading guessed = Loop(120, 4);
  guessed.beatsFrom = loops::BeatsSource::Guess;
  guessed.listening->ambiguous = true;
  // The range 80 to 160 removes the 8-beat, 240 BPM candidate, so only the 4-beat one is left and
  // the guess is conformed.
  guessed.candidates = {{4, 120}, {8, 240}};
  loops::LoopReading heard = guessed;
  heard.listening->ambiguous = false;
  loops::LoopReading oneShot = Loop(120, 4);
  oneShot.listening->oneShot = true;
  loops::LoopReading estimated = Loop(120, 4);
  estimated.exact = false;
  const loops::TempoRange fromEightyTo160{80, 160};
  const struct {
    const loops::LoopReading& reading;
    std::optional<loops::TempoRange> range;
    bool conformed;
    const char* why;
  } cases[] = {
      {Loop(120, 4), {}, true, "the user's count"},
      {heard, {}, true, "a count heard surely"},
      {guessed, {}, false, "a count only guessed"},
      {guessed, fromEightyTo160, true, "a guess the user's range leaves alone"},
      {oneShot, {}, false, "a one-shot, whatever its count"},
      {Loop(480, 16), {}, false, "a count that makes no musical tempo"},
      {estimated, {}, false, "a length only estimated"},
      {Loop(20, 64), {}, false, "over two minutes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // NothingToConform gives a reason when the loop is not conformed; an empty result means it is.
    // Loop(480, 16) lasts 2 s but at 480 BPM, and Loop(20, 64) lasts 192 s.
    EXPECT_EQ(!conform::NothingToConform(c.reading, c.range).has_value(), c.conformed);
  }
}

TEST(ConformPlan, TheCopysNameSaysItsTempo) {
  const struct {
    const char* source;
    double tempo;
    OutFormat format;
    const char* copy;
  } cases[] = {
      {"break01 - 168 BPM.ogg", 174, OutFormat::Wav, "break01 - 174 BPM.wav"},
      {"house_bpm142.ogg", 128.5, OutFormat::Flac, "house_128.5 BPM.flac"},
      {"kick loop.wav", 120, OutFormat::Aiff, "kick loop 120 BPM.aiff"},
      {"120bpm_groove.wav", 95, OutFormat::Wav, "95 BPM_groove.wav"},
      {"loop01.flac", 100, OutFormat::Wav, "loop01 100 BPM.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // A tempo found in the name is replaced; otherwise " N BPM" is added before the extension,
    // which the format decides.
    const std::string name = conform::CopyName(c.source, c.tempo, c.format);
    EXPECT_EQ(name, c.copy);
    // Every name made must give back the same tempo when the reader takes it from the name.
    EXPECT_EQ(loops::TempoInName(name), c.tempo);  // as the reader takes it back
  }
}

}  // namespace
