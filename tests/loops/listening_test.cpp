// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to loops made here, hit by hit: the count, the grid the hits follow, whether
// the file is cut on it, and one-shots.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "core/tempo_form.h"
#include "loops/loop_reading.h"
#include "loops/testing/audio_writer.h"
#include "loops/testing/sounds.h"
#include "tests/loops/fixtures.h"

namespace {

constexpr int kRate = 44100;

std::vector<float> DrumLoop(double tempo, int beats, double trim) {
  return loops::testing::DrumLoop{tempo, beats, trim, kRate}.Samples();
}

loops::LoopReading Listen(const std::vector<float>& sound, const std::string& name = "loop.wav",
                          const loops::LoopOptions& options = {}, int rate = kRate) {
  fixtures::Folder folder;
  const auto path = folder / name;
  const std::string error = loops::testing::WriteAudio(
      path, loops::testing::Format::Wav, static_cast<std::int64_t>(sound.size()), rate,
      [&](std::int64_t frame) { return sound[static_cast<std::size_t>(frame)]; });
  EXPECT_EQ(error, "");
  const loops::LoopResult result = loops::ReadLoopFile(path.string(), options);
  EXPECT_TRUE(result.reading) << result.error;
  return result.reading.value_or(loops::LoopReading{});
}

TEST(Listening, HearsTheCountAndTheGridOfLoopsCutOnItOrNot) {
  const struct {
    double tempo;
    int beats;
    double trim;  // seconds past the beats' length
    bool onGrid;
    const char* why;
  } cases[] = {
      {120, 4, 0, true, "one bar at 120"},
      {90, 4, 0, true, "one bar at 90"},
      {168, 8, 0, true, "two bars at 168: by length alone, 84 BPM at 4 beats"},
      {174, 16, 0, true, "four bars at 174"},
      {140, 8, 0.01, false, "ten milliseconds long: by length 139.593, not 140"},
      {168, 8, -0.077, false, "77 ms short of two bars at 168"},
      {140, 8, 0.41, false,
       "a 0.41 s tail after two bars at 140, nearly a beat: at the grid's tempo it holds 9 "
       "beats, so 8 is only a guess"},
      {140, 4, -0.09, false, "5 % short of a bar at 140"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Listen(DrumLoop(c.tempo, c.beats, c.trim));
    ASSERT_TRUE(reading.listening);
    const loops::Listening& heard = *reading.listening;
    EXPECT_FALSE(heard.oneShot);
    EXPECT_EQ(reading.beatsFrom, loops::BeatsSource::Guess);
    EXPECT_EQ(reading.beats, c.beats);
    EXPECT_EQ(heard.ambiguous, std::abs(c.trim) * c.tempo / 60 >= 0.5);
    // The tempo is still the calculator's, from the length.
    EXPECT_EQ(reading.tempo, core::ConvertBeats(reading.seconds, c.beats));
    ASSERT_TRUE(heard.gridTempo && heard.onGrid && heard.trimMs);
    EXPECT_EQ(*heard.onGrid, c.onGrid);
    if (c.onGrid) {
      EXPECT_EQ(*heard.gridTempo, reading.tempo);
      EXPECT_EQ(*heard.trimMs, 0);
    } else {
      EXPECT_NEAR(*heard.gridTempo, c.tempo, 0.5);
      EXPECT_NEAR(*heard.trimMs, c.trim * 1000, 10);
    }
    EXPECT_NEAR(heard.secondsHeard, reading.seconds, 1e-9);
  }
}

// Onsets and key are heard at a lower rate than the file's, by halves, where the file's rate
// is high enough: a loop is heard alike at every rate.
TEST(Listening, ALoopIsHeardAlikeAtEveryRate) {
  for (const int rate : {32000, 44100, 48000, 96000, 192000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    const loops::LoopReading reading =
        Listen(loops::testing::DrumLoop{140, 8, -0.09, rate}.Samples(), "loop.wav", {}, rate);
    ASSERT_TRUE(reading.listening);
    const loops::Listening& heard = *reading.listening;
    EXPECT_EQ(reading.beats, 8);
    EXPECT_FALSE(heard.ambiguous);
    ASSERT_TRUE(heard.gridTempo && heard.onGrid && heard.trimMs);
    EXPECT_FALSE(*heard.onGrid);
    EXPECT_NEAR(*heard.gridTempo, 140, 0.5);
    EXPECT_NEAR(*heard.trimMs, -90, 10);
  }
}

// A count from the file's name stands; the grid is still heard at that count.
TEST(Listening, ACountFromTheFileStandsAndItsGridIsHeard) {
  const loops::LoopReading reading = Listen(DrumLoop(168, 8, -0.077), "jungle 168 BPM.wav");
  EXPECT_EQ(reading.beatsFrom, loops::BeatsSource::Name);
  EXPECT_EQ(reading.beats, 8);
  ASSERT_TRUE(reading.listening && reading.listening->gridTempo);
  EXPECT_NEAR(*reading.listening->gridTempo, 168, 0.5);
  EXPECT_EQ(reading.listening->onGrid, false);
}

TEST(Listening, OneShotsGetNoCountUnlessTheFileOrTheUserGivesOne) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(-1, 1);
  const auto decaying = [&](double seconds, double rate, bool tone) {
    std::vector<float> sound(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < sound.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      sound[i] = static_cast<float>(
          std::exp(-t * rate) * (tone ? 0.8 * std::sin(2 * M_PI * 60 * t) : 0.5 * noise(random)));
    }
    return sound;
  };
  using loops::testing::Hit;
  using loops::testing::OneShot;
  const struct {
    std::vector<float> sound;
    const char* why;
  } cases[] = {
      {decaying(0.1, 30, true), "a kick of 0.1 s: no count's tempo is a loop's"},
      {decaying(0.6, 10, true), "a long kick"},
      {decaying(2.5, 2, false), "a crash cymbal ringing out"},
      {OneShot{Hit::Snare, 0.8}.Samples(), "a snare"},
      {OneShot{Hit::Tom, 2}.Samples(), "a tom ringing for two seconds"},
      {OneShot{Hit::Clap, 0.6}.Samples(), "a clap: three hands a few milliseconds apart"},
      {OneShot{Hit::Crash, 3.5}.Samples(), "a crash, still sounding at the cut"},
      {std::vector<float>(2 * kRate, 0.0f), "silence"},
      {std::vector<float>(2 * kRate, 0.5f), "DC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Listen(c.sound);
    ASSERT_TRUE(reading.listening);
    EXPECT_TRUE(reading.listening->oneShot);
    EXPECT_FALSE(reading.listening->key);
    EXPECT_EQ(reading.beatsFrom, loops::BeatsSource::None);
    EXPECT_FALSE(reading.listening->gridTempo);
    // Given a count, it is a loop of that count as ever.
    const loops::LoopReading counted = Listen(c.sound, "x.wav", {2.0, std::nullopt, true});
    EXPECT_EQ(counted.beatsFrom, loops::BeatsSource::Option);
    EXPECT_EQ(counted.tempo, core::ConvertBeats(counted.seconds, 2));
  }
}

// A pad, a drone or noise held to the cut at a whole count of beats is a loop, though it
// has a single onset; with no hits to follow it has no grid, and its count is a guess that
// says so. Given a count, still no grid is made up.
TEST(Listening, SustainedLoopsHaveNoGridAndTheirCountIsAGuessThatSaysSo) {
  using loops::testing::Sustain;
  const double seconds = 8 * 60.0 / 120;
  for (const Sustain kind : {Sustain::Pad, Sustain::Drone, Sustain::Noise}) {
    for (const unsigned seed : {1u, 2u, 6u, 8u}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", seed " << seed);
      const auto sound = loops::testing::SustainedLoop{kind, seconds, seed}.Samples();
      const loops::LoopReading guessed = Listen(sound);
      ASSERT_TRUE(guessed.listening);
      EXPECT_FALSE(guessed.listening->oneShot);
      EXPECT_EQ(guessed.beatsFrom, loops::BeatsSource::Guess);
      EXPECT_TRUE(guessed.listening->ambiguous);
      EXPECT_FALSE(guessed.listening->gridTempo);

      const loops::LoopReading counted = Listen(sound, "x.wav", {8.0, std::nullopt, true});
      ASSERT_TRUE(counted.listening);
      EXPECT_FALSE(counted.listening->gridTempo);
      EXPECT_FALSE(counted.listening->onGrid);
      EXPECT_FALSE(counted.listening->trimMs);
      EXPECT_EQ(counted.tempo, 120);
    }
  }
}

// Noise swelling and fading four to seven times a second, as a tremolo makes it: each swell
// raises its level and every band at once, but none stands out from the noise around it as
// a hit does, and they make no grid.
TEST(Listening, SwellsAreNoHits) {
  for (const double swellsPerSecond : {4.0, 5.5, 7.0}) {
    SCOPED_TRACE(testing::Message() << swellsPerSecond << " swells a second");
    std::vector<float> sound =
        loops::testing::SustainedLoop{loops::testing::Sustain::Noise, 4.0, 1u}.Samples();
    for (std::size_t i = 0; i < sound.size(); ++i) {
      const double phase = 2 * std::numbers::pi * swellsPerSecond * static_cast<double>(i) / kRate;
      sound[i] *= static_cast<float>(0.55 + 0.45 * std::sin(phase));
    }
    const loops::LoopReading reading = Listen(sound);
    ASSERT_TRUE(reading.listening);
    EXPECT_FALSE(reading.listening->gridTempo);
    EXPECT_FALSE(reading.listening->noCountFits);
    EXPECT_TRUE(reading.listening->ambiguous);
  }
}

// Sixteenths of congas and a shaker, played a little off the grid: the beat is where the
// accents are, not every eighth note. Under 90 BPM the doubled count comes near, and where
// it wins, the record says it may.
TEST(Listening, BusyHandPercussionKeepsItsBeat) {
  for (const int beats : {4, 8}) {
    SCOPED_TRACE(testing::Message() << beats << " beats at 88");
    const loops::LoopReading slow =
        Listen(loops::testing::HandPercussion{88, beats, 0, 1}.Samples());
    ASSERT_TRUE(slow.listening);
    EXPECT_TRUE(slow.beats == beats || slow.listening->ambiguous) << slow.beats;
  }
  const struct {
    double tempo;
    int beats;
    double swing;
    unsigned seed;
  } cases[] = {
      {97, 8, 0.1, 4}, {97, 4, 0, 3}, {94.1, 8, 0.05, 6}, {99, 4, 0.2, 2}, {95.5, 8, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.beats << " beats at " << c.tempo << ", swing " << c.swing);
    const loops::LoopReading reading =
        Listen(loops::testing::HandPercussion{c.tempo, c.beats, c.swing, c.seed}.Samples());
    EXPECT_EQ(reading.beats, c.beats);
  }
}

// The key of chords in it; none for drums, noise and silence.
TEST(Listening, HearsTheKeyOfChordsAndNoneWithoutPitch) {
  using loops::Key;
  using loops::Mode;
  using Chords = std::vector<std::pair<int, bool>>;
  const auto chords = [](int tonic, Chords progression) {
    return loops::testing::ChordLoop{tonic, std::move(progression)}.Samples();
  };
  std::vector<float> withDrums = chords(2, {{0, false}, {5, false}, {7, false}, {0, false}});
  const std::vector<float> drums = DrumLoop(120, 16, 0);
  for (std::size_t i = 0; i < withDrums.size() && i < drums.size(); ++i) {
    withDrums[i] = 0.6f * withDrums[i] + drums[i];
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  std::vector<float> hiss(4 * kRate);
  for (float& sample : hiss) {
    sample = noise(random);
  }
  const struct {
    std::vector<float> sound;
    std::optional<Key> key;
    const char* why;
  } cases[] = {
      {chords(0, {{0, false}, {5, false}, {7, false}, {0, false}}), Key{0, Mode::Major},
       "C major: I IV V I"},
      {chords(6, {{0, true}, {5, true}, {7, false}, {0, true}}), Key{6, Mode::Minor},
       "F# minor: i iv V i"},
      {chords(9, {{0, true}, {8, false}, {3, false}, {10, false}}), Key{9, Mode::Minor},
       "A minor in C major's chords, i VI III VII: the relative key's trap"},
      {withDrums, Key{2, Mode::Major}, "D major under a drum loop"},
      {DrumLoop(120, 8, 0), std::nullopt, "drums alone"},
      {hiss, std::nullopt, "noise"},
      {std::vector<float>(4 * kRate, 0.0f), std::nullopt, "silence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Listen(c.sound);
    ASSERT_TRUE(reading.listening);
    EXPECT_EQ(reading.listening->key, c.key);
  }
}

// What listening adds is absent from a reading by header; the rest is the same.
TEST(Listening, ReadingByHeaderAloneIsAsBefore) {
  fixtures::Folder folder;
  const auto sound = DrumLoop(168, 8, 0);
  const auto path = folder / "loop.wav";
  loops::testing::WriteAudio(
      path, loops::testing::Format::Wav, static_cast<std::int64_t>(sound.size()), kRate,
      [&](std::int64_t frame) { return sound[static_cast<std::size_t>(frame)]; });
  const loops::LoopResult fast =
      loops::ReadLoopFile(path.string(), {std::nullopt, std::nullopt, false});
  ASSERT_TRUE(fast.reading);
  EXPECT_FALSE(fast.reading->listening);
  EXPECT_EQ(fast.reading->beatsFrom, loops::BeatsSource::Guess);
  EXPECT_EQ(fast.reading->beats, 4);  // 84 BPM: the octave from 80
}

// A WAV of 32-bit floats, whatever the samples.
std::string FloatWav(const std::vector<float>& samples) {
  std::string bytes = "RIFF";
  const auto put = [&](std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 4);
  put(36 + data, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(3, 2);  // IEEE float
  put(1, 2);
  put(kRate, 4);
  put(kRate * 4, 4);
  put(4, 2);
  put(32, 2);
  bytes += "data";
  put(data, 4);
  for (const float sample : samples) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sample, 4);
    put(bits, 4);
  }
  return bytes;
}

// A guessed count rests on its beat heard to come back: a single hit with its rattles, a
// fill cut from a beat, one cycle of a waveform, a sweep, a beat of hi-hats. None of them
// has a sure count, whatever else listening makes of them.
TEST(Listening, ACountRestsOnItsBeatHeardToComeBack) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-1, 1);
  // Hits at these seconds, each a falling tone and a burst of noise, as a drum's; the
  // first rings on quietly to the end.
  const auto hits = [&](double seconds, std::vector<double> at) {
    std::vector<float> sound(static_cast<std::size_t>(seconds * kRate));
    for (const double start : at) {
      for (std::size_t i = static_cast<std::size_t>(start * kRate); i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / kRate - start;
        const double ring = start == at.front() ? 0.05 * std::exp(-t * 3) : 0.0;
        sound[i] += static_cast<float>(0.6 * std::exp(-t * 40) *
                                           std::sin(2 * M_PI * (60 + 120 * std::exp(-t * 30)) * t) +
                                       (0.3 * std::exp(-t * 80) + ring) * noise(random));
      }
    }
    return sound;
  };
  std::vector<float> cycle(static_cast<std::size_t>(0.3 * kRate));
  std::vector<float> sweep(static_cast<std::size_t>(1.2 * kRate));
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    cycle[i] = static_cast<float>(
        0.8 * (2.0 * static_cast<double>(i) / static_cast<double>(cycle.size()) - 1));
  }
  for (std::size_t i = 0; i < sweep.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    sweep[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (100 * t + 800 * t * t)));
  }
  using loops::testing::ScatteredHits;
  const struct {
    std::vector<float> sound;
    const char* why;
  } cases[] = {
      {hits(0.97, {0.02, 0.12, 0.25, 0.33, 0.47, 0.53, 0.60}),
       "a fill cut from a beat, ringing out: two beats at 124 BPM by its length"},
      {hits(0.5, {0.02, 0.14, 0.26, 0.38}),
       "a beat of sixteenths at 120 BPM: no second beat to come back on"},
      {hits(0.45, {0.02, 0.13, 0.24, 0.35}), "the same at 133 BPM, the one count in the range"},
      {ScatteredHits{4, 10, 6}.Samples(), "hits at random times"},
      {ScatteredHits{4, 10, 39}.Samples(), "hits at random times, again"},
      {ScatteredHits{4, 10, 36}.Samples(),
       "hits at random times, a few a whole beat apart: no more than chance places so"},
      {hits(1.5, {0, 0.04, 0.5}), "a hit, its flam and a rattle"},
      {cycle, "one cycle of a sawtooth"},
      {sweep, "a sweep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Listen(c.sound);
    ASSERT_TRUE(reading.listening);
    const bool sure =
        reading.beatsFrom == loops::BeatsSource::Guess && !reading.listening->ambiguous;
    EXPECT_FALSE(sure) << reading.beats << " beats";
  }
}

// The range binds: a guess keeps to it. Where it leaves one count, that count is the
// user's; where it leaves none, the nearest is only a guess.
TEST(Listening, AGuessKeepsToTheUsersRange) {
  const auto pad = loops::testing::SustainedLoop{loops::testing::Sustain::Pad, 2}.Samples();
  const struct {
    std::vector<float> sound;
    loops::TempoRange range;
    int beats;
    bool ambiguous;
    const char* why;
  } cases[] = {
      {pad, {100, 110}, 4, true, "a pad, no count in range: 120 BPM is only the nearest"},
      {DrumLoop(120, 4, 0), {100, 110}, 4, true, "a drum loop at 120, no count in range"},
      {DrumLoop(120, 4, 0), {80, 160}, 4, false, "the range's one count"},
      {pad, {80, 160}, 4, false, "a pad: the user's range chose it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Listen(c.sound, "x.wav", {std::nullopt, c.range, true});
    ASSERT_TRUE(reading.listening);
    EXPECT_EQ(reading.beats, c.beats);
    EXPECT_EQ(reading.listening->ambiguous, c.ambiguous);
  }
}

// Loops of a minute or more: counts past 64 where the file holds them, and where the hits
// follow a beat of which the length holds no count of 1, 2, 4 ... beats, no count, never a
// one-shot.
TEST(Listening, LongLoopsHaveLongCountsOrNoneThatFits) {
  constexpr int kLongRate = 22050;
  const struct {
    double tempo;
    int beats;
    std::optional<int> heard;
    const char* why;
  } cases[] = {
      {120, 128, 128, "64 s: 128 beats at 120"},
      {128, 256, 256, "two minutes: 256 beats at 128"},
      {136.88, 148, std::nullopt, "65 s of a break, 148 beats at 136.88"},
      {120, 160, std::nullopt, "80 s, 160 beats at 120: over 77 s, where 64 beats is under 50 BPM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopReading reading = Listen(
        loops::testing::DrumLoop{c.tempo, c.beats, 0, kLongRate}.Samples(), "x.wav", {}, kLongRate);
    ASSERT_TRUE(reading.listening);
    EXPECT_FALSE(reading.listening->oneShot);
    if (c.heard) {
      EXPECT_EQ(reading.beatsFrom, loops::BeatsSource::Guess);
      EXPECT_EQ(reading.beats, *c.heard);
      EXPECT_FALSE(reading.listening->ambiguous);
      EXPECT_FALSE(reading.listening->noCountFits);
    } else {
      EXPECT_EQ(reading.beatsFrom, loops::BeatsSource::None);
      EXPECT_TRUE(reading.listening->noCountFits);
    }
  }
}

// Stereo is heard whole: channels in anti-phase, which a plain mix cancels, are a loop with
// its count and its key.
TEST(Listening, ChannelsInAntiPhaseAreHeard) {
  const auto chords =
      loops::testing::ChordLoop{9, {{0, true}, {5, true}, {7, false}, {0, true}}}.Samples();
  const auto drums = DrumLoop(120, 8, 0);
  const struct {
    std::vector<float> sound;
    float second;  // the second channel's sign
    bool drums;
    const char* why;
  } cases[] = {
      {drums, -1, true, "drums in anti-phase"},
      {chords, -1, false, "chords in anti-phase"},
      {chords, 1, false, "chords in both channels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fixtures::Folder folder;
    const auto path = folder / "stereo.wav";
    const auto left = [&](std::int64_t f) { return c.sound[static_cast<std::size_t>(f)]; };
    const auto right = [&](std::int64_t f) {
      return c.second * c.sound[static_cast<std::size_t>(f)];
    };
    ASSERT_EQ(loops::testing::WriteChannels(path, loops::testing::Format::Wav,
                                            static_cast<std::int64_t>(c.sound.size()), kRate,
                                            {left, right}),
              "");
    const loops::LoopResult result = loops::ReadLoopFile(path.string(), {});
    ASSERT_TRUE(result.reading && result.reading->listening);
    const loops::Listening& heard = *result.reading->listening;
    EXPECT_FALSE(heard.oneShot);
    if (c.drums) {
      EXPECT_EQ(result.reading->beats, 8);
      EXPECT_FALSE(heard.ambiguous);
    } else {
      EXPECT_EQ(heard.key, (loops::Key{9, loops::Mode::Minor}));
    }
  }
}

// Audio no loop has still gives a record, and never a crash or a hang.
TEST(Listening, StrangeAudioGivesARecord) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::vector<float> loud = DrumLoop(120, 4, 0);
  for (std::size_t i = 0; i < loud.size(); i += 1000) {
    loud[i] = i % 2000 == 0 ? kNaN : kInf;
  }
  const struct {
    std::vector<float> samples;
    const char* why;
  } cases[] = {
      {{0.5f}, "one frame"},
      {std::vector<float>(300, 0.25f), "shorter than a window"},
      {std::vector<float>(kRate, kNaN), "not a number throughout"},
      {std::vector<float>(kRate, kInf), "infinite throughout"},
      {std::vector<float>(11000, 1e30f), "huge"},
      {loud, "a loop with NaN and infinities in it"},
      {[] {
         std::vector<float> clicks(2200, 0.0f);  // 50 ms: no count's tempo is music's
         for (const std::size_t at : {100u, 1400u}) {
           for (std::size_t i = 0; i < 200; ++i) {
             clicks[at + i] = (i % 2 == 0 ? 0.9f : -0.9f) * static_cast<float>(200 - i) / 200;
           }
         }
         return clicks;
       }(),
       "two clicks in 50 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const loops::LoopResult result = loops::ReadLoopBytes(FloatWav(c.samples), "x.wav", {});
    ASSERT_TRUE(result.reading) << result.error;
    ASSERT_TRUE(result.reading->listening);
    const loops::Listening& heard = *result.reading->listening;
    EXPECT_FALSE(heard.key);
    // No count: a one-shot, or a loop no count fits.
    if (result.reading->beatsFrom == loops::BeatsSource::None) {
      EXPECT_NE(heard.oneShot, heard.noCountFits);
    }
    if (heard.gridTempo) {
      EXPECT_TRUE(std::isfinite(*heard.gridTempo));
      EXPECT_TRUE(std::isfinite(*heard.trimMs));
    }
  }
}

}  // namespace
