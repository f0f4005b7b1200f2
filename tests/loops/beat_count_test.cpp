// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/beat_count.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string_view>

namespace {

using loops::TempoRange;

// Candidate i is expected to hold 1 << i beats at a tempo of 60 times its beats over the length,
// compared exactly. For example, 3 s at 4 beats is 60 * 4 / 3 = 80 BPM, and each doubling of the
// beats doubles the tempo.
TEST(Candidates, AreTheTemposAtOneToSixtyFourBeats) {
  const struct {
    double seconds;
    std::array<double, 7> tempos;  // at 1, 2, 4 ... 64 beats
  } cases[] = {
      {2.0, {30, 60, 120, 240, 480, 960, 1920}},
      {3.0, {20, 40, 80, 160, 320, 640, 1280}},
      {0.5, {120, 240, 480, 960, 1920, 3840, 7680}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const loops::Candidates candidates = loops::CandidatesFor(c.seconds);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      EXPECT_EQ(candidates[i].beats, 1 << i);
      EXPECT_EQ(candidates[i].tempo, c.tempos[i]);
    }
  }
}

// The order of trust: the user, the file's loop information, its tag, its name, then the
// count heard in the audio, or without listening the guess by length.
TEST(ChooseBeats, TakesTheFirstThatSaysAndReadsTheTagOnlyWhenAsked) {
  // Counts the calls to the tag callable in each case, so a case can show that the tag is read
  // once when every earlier source fails, and never when one of them answers.
  int tagReads = 0;
  // tag(tempo) builds a callable that holds the counter by reference and the tempo by value, so
  // each case's evidence carries its own tag answer.
  const auto tag = [&](std::optional<double> tempo) {
    return [&tagReads, tempo] {
      ++tagReads;
      return tempo;
    };
  };
  // heard(beats) stands for a listening result with the given count. An empty optional is the
  // one-shot case, which ends in BeatsSource::None.
  const auto heard = [](std::optional<int> beats) {
    return [beats] { return loops::HeardCount{beats, false}; };
  };
  // An empty std::function: evidence where nothing was listened to, which sends the choice to the
  // guess by length.
  const std::function<loops::HeardCount()> notListened;
  // At 2 s, 168 BPM is 5.6 beats, which rounds to the 6 expected when the name is the first source
  // that answers.
  const std::string_view named = "break - 168 BPM.wav";
  // Worked rows at 2 s: a loop tempo of 90 with no count gives 90 * 2 / 60 = 3 beats; a tag of 60
  // gives 2. A loop count of 64 implies 1920 BPM and is skipped for the tag. A tag of 1000 is
  // refused, so the guess of 4 (120 BPM) wins.
  const struct {
    loops::BeatsEvidence evidence;
    double beats;
    loops::BeatsSource from;
    int tagReads;
    const char* why;
  } cases[] = {
      {{3.5, 8.0, 120.0, tag(90), named, heard(16)},
       3.5,
       loops::BeatsSource::Option,
       0,
       "the user first"},
      {{{}, 8.0, 90.0, tag(90), named, heard(16)},
       8,
       loops::BeatsSource::LoopInfo,
       0,
       "the loop's count"},
      {{{}, 0.0, 90.0, tag(120), named, heard(16)},
       3,
       loops::BeatsSource::LoopInfo,
       0,
       "no count: its tempo"},
      {{{}, 0.0, 0.0, tag(60), named, heard(16)},
       2,
       loops::BeatsSource::Tag,
       1,
       "a loop tempo of 0 is none"},
      {{{}, {}, {}, tag(std::nullopt), named, heard(16)},
       6,
       loops::BeatsSource::Name,
       1,
       "no tag: the name"},
      {{{}, {}, {}, tag(1000), "x.wav", notListened},
       4,
       loops::BeatsSource::Guess,
       1,
       "1000 BPM is no tempo"},
      {{{}, 64.0, {}, tag(60), named, heard(16)},
       2,
       loops::BeatsSource::Tag,
       1,
       "64 beats in 2 s is 1920 BPM: passed over"},

      {{{}, {}, {}, {}, "x.wav", notListened},
       4,
       loops::BeatsSource::Guess,
       0,
       "not listened to: the guess by length"},
      {{{}, {}, {}, {}, "x.wav", heard(8)},
       8,
       loops::BeatsSource::Guess,
       0,
       "listened to: the count heard"},
      {{{}, {}, {}, {}, "x.wav", heard(std::nullopt)},
       0,
       loops::BeatsSource::None,
       0,
       "a one-shot: no count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Reset before each case so that tagReads is the count for that case alone.
    tagReads = 0;
    // Every case uses 2 s, so the guess of 4 beats is the 120 BPM candidate.
    const double seconds = 2.0;
    const loops::BeatsChoice choice =
        loops::ChooseBeats(seconds, c.evidence, loops::CandidatesFor(seconds), {});
    EXPECT_EQ(choice.beats, c.beats);
    EXPECT_EQ(choice.from, c.from);
    EXPECT_EQ(tagReads, c.tagReads);
  }
}

TEST(GuessBeats, PrefersTheTempoInTheRange) {
  struct Case {
    double seconds;
    TempoRange range;
    int beats;
    const char* why;
  };
  // With a range, a candidate outside it is judged by ratio. At 2 s against 170-180, 170 / 120 ≈
  // 1.42 while 240 / 180 ≈ 1.33, so 8 beats. The middle of 60-200 is the geometric mean, √12000 ≈
  // 109.5, nearer 120 than 60.
  const Case cases[] = {
      {2.0, {}, 4, "120 BPM"},
      {8.0, {}, 16, "a four-bar loop at 120"},
      {3.0, {}, 4, "80 BPM: the range holds its low end"},
      {1.5, {}, 2, "80 and 160 BPM: the range holds its low end, not its high one"},
      {2.4, {}, 4, "100 BPM; 200 is out"},
      {1.6, {}, 4, "75 and 150: only 150 is inside"},
      {5.0, {}, 8, "96 BPM"},
      {0.25, {}, 1, "240 BPM at one beat: nothing inside, the nearest"},
      {120.0, {}, 256, "128 BPM at 256 beats: a long loop's count past 64"},
      {1.0, {100, 110}, 2, "60 and 120 around a narrow range: 120 is nearer"},
      {2.0, {170, 180}, 8, "120 and 240 around 170-180: 240 is nearer by ratio"},
      {2.0, {60, 200}, 4, "60 and 120 inside: 120 is nearer the middle, 109.5"},
      {1.5, {40, 320}, 4, "40, 80 and 160 inside; 80 and 160 equally near the middle: more beats"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s: " << c.why);
    EXPECT_EQ(loops::GuessBeats(loops::CandidatesFor(c.seconds), c.range), c.beats);
  }
}

TEST(BeatsAtTempo, IsTheNearestWholeCountAndAtLeastOne) {
  // Beats are length times tempo over 60, rounded: 5.6 * 168 / 60 = 15.68 gives 16. At 0.1 s and
  // 120 BPM the count is 0.2, which rounds to 0 and is raised to 1.
  EXPECT_EQ(loops::BeatsAtTempo(5.714285714285714, 168), 16);
  EXPECT_EQ(loops::BeatsAtTempo(5.6, 168), 16);   // 15.68
  EXPECT_EQ(loops::BeatsAtTempo(2.0, 119.0), 4);  // 3.97
  EXPECT_EQ(loops::BeatsAtTempo(0.1, 120), 1);
}

TEST(TempoInName, FindsTheNumberNextToBpm) {
  struct Case {
    const char* name;
    std::optional<double> tempo;
  };
  // From these rows: the number may stand before or after "bpm", in any case and with a space, "_"
  // or "-" between. Only the last path component is read. 30 is accepted while 7, 0, 300 and 5000
  // are refused, and a count written with a leading zero, as in "01bpm", is refused as an index.
  const Case cases[] = {
      {"break01 - 168 BPM.ogg", 168},
      {"kick_120bpm.wav", 120},
      {"pad 92.5 BPM.flac", 92.5},
      {"Drums_Bpm95_Amin.wav", 95},
      {"loop2_120bpm.wav", 120},
      {"bass-140-bpm.wav", 140},
      {"Loop 4 bars.wav", std::nullopt},
      {"120.wav", std::nullopt},
      {"bpm.wav", std::nullopt},
      {"5000bpm.wav", std::nullopt},  // no tempo
      {"0bpm.wav", std::nullopt},
      {"folder 90 bpm/loop.wav", std::nullopt},  // the folder's name does not count
      {"house_loop01_bpm142.ogg", 142},          // the index is no tempo; after "bpm"
      {"Loop01 bpm142.ogg", 142},
      {"bpm_142 house.ogg", 142},
      {"142bpm_02.ogg", 142},
      {"7bpm house.ogg", std::nullopt},  // not a musical tempo
      {"loop_01bpm.wav", std::nullopt},  // an index
      {"300 bpm.wav", std::nullopt},
      {"30 bpm.wav", 30},
      {"bpm 12.5.wav", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loops::TempoInName(c.name), c.tempo);
  }
}

TEST(TempoInTag, ReadsANumberOfBeatsPerMinute) {
  // A leading space and a trailing unit are read past; an empty, wordy, zero or negative tag gives
  // no tempo.
  EXPECT_EQ(loops::TempoInTag("168"), 168);
  EXPECT_EQ(loops::TempoInTag(" 92.5"), 92.5);
  EXPECT_EQ(loops::TempoInTag("120 BPM"), 120);
  EXPECT_EQ(loops::TempoInTag(""), std::nullopt);
  EXPECT_EQ(loops::TempoInTag("fast"), std::nullopt);
  EXPECT_EQ(loops::TempoInTag("0"), std::nullopt);
  EXPECT_EQ(loops::TempoInTag("-120"), std::nullopt);
}

}  // namespace
