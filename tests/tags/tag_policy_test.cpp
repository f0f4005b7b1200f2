// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/tempo_form.h"

namespace {

using loops::TagPlace;
using tags::TagsOutcome;

// A loop `seconds` long holding `beats`, by the user's word, at its length's tempo.
loops::LoopReading Loop(double seconds, double beats) {
  loops::LoopReading reading;
  reading.seconds = seconds;
  reading.beats = beats;
  reading.beatsFrom = loops::BeatsSource::Option;
  reading.tempo = core::ConvertBeats(seconds, beats);
  reading.candidates = loops::CandidatesFor(seconds);
  return reading;
}

TEST(TagPolicy, APlaceCarriesTheCountOnlyWhereItReadsBackAsIt) {
  struct Case {
    TagPlace place;
    double seconds, beats, tempo;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {TagPlace::Id3, 2, 4, 120, std::nullopt},
      // Ten minutes at 120.5 BPM: a TBPM of 121 gives 1210 beats.
      {TagPlace::Id3, 600, 1205, 120.5,
       "An ID3v2 TBPM of 121 would read back as 1210 beats, not 1205."},
      {TagPlace::Vorbis, 600, 1205, 120.5, std::nullopt},
      {TagPlace::Acid, 2, 4, 120, std::nullopt},
      {TagPlace::Acid, 2.25, 4.5, 120, "An acid chunk holds a whole number of beats, not 4.5."},
      {TagPlace::Id3, 600, 4, 0.4, "An ID3v2 TBPM of 0 is no tempo a reader takes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(loops::TagPlaceName(c.place)) + " " + std::to_string(c.beats));
    EXPECT_EQ(tags::CannotCarry(c.place, Loop(c.seconds, c.beats), c.tempo), c.reason);
  }
  EXPECT_EQ(tags::TempoText(TagPlace::Id3, 127.5), "128");  // half up
  EXPECT_EQ(tags::TempoText(TagPlace::Id3, 127.49999), "127");
  EXPECT_EQ(tags::TempoText(TagPlace::Vorbis, 127.5), "127.500");
  EXPECT_EQ(tags::TempoText(TagPlace::Acid, 117.99988851106527), "117.999886");
}

// Off its grid, a loop gets the grid's tempo, unless even that gives it another count.
TEST(TagPolicy, OffItsGridTheGridsTempoAndOnlyIfItKeepsTheCount) {
  loops::LoopReading reading = Loop(2.1, 4);
  EXPECT_EQ(tags::TempoToWrite(reading), reading.tempo);
  reading.listening = loops::Listening{.gridTempo = 120, .onGrid = false, .trimMs = 100};
  EXPECT_EQ(tags::TempoToWrite(reading), 120);
  EXPECT_EQ(tags::CannotCarry(TagPlace::Vorbis, reading, 120), std::nullopt);

  loops::LoopReading farOff = Loop(2.321, 4);
  farOff.listening = loops::Listening{.gridTempo = 140, .onGrid = false, .trimMs = 321};
  EXPECT_EQ(tags::CannotCarry(TagPlace::Vorbis, farOff, 140),
            "It is cut 321 ms past its grid, half a beat or more: the grid's 140.000 BPM would "
            "read back as 5 beats, not 4.");
}

// A guessed count is written only where it is sure: heard clearly, or the one count the
// user's range leaves.
TEST(TagPolicy, OnlySureGuessesAreWritten) {
  loops::LoopReading heard = Loop(2, 4);
  heard.beatsFrom = loops::BeatsSource::Guess;
  heard.listening = loops::Listening{};
  loops::LoopReading ambiguous = heard;
  ambiguous.listening->ambiguous = true;
  loops::LoopReading byLength = heard;
  byLength.listening.reset();
  loops::LoopReading oneShot = heard;
  oneShot.beatsFrom = loops::BeatsSource::None;
  loops::LoopReading noFit = oneShot;
  noFit.listening->noCountFits = true;
  loops::LoopReading cutShort = Loop(2, 4);
  cutShort.exact = false;
  cutShort.cutShort = true;
  const struct {
    const loops::LoopReading& reading;
    std::optional<loops::TempoRange> range;
    bool skipped;
    const char* why;
  } cases[] = {
      {heard, std::nullopt, false, "heard clearly"},
      {ambiguous, std::nullopt, true, "heard, but another count came close"},
      {ambiguous, loops::TempoRange{100, 200}, false, "the range's one count"},
      {ambiguous, loops::TempoRange{50, 250}, true, "a range of three counts"},
      {byLength, std::nullopt, true, "by length alone (--fast)"},
      {byLength, loops::TempoRange{80, 160}, false, "--fast in one octave"},
      {oneShot, std::nullopt, true, "a one-shot"},
      {noFit, std::nullopt, true, "no count fits"},
      {cutShort, std::nullopt, true, "cut short, even with the user's count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::optional<tags::Tagging> nothing = tags::NothingToWrite(c.reading, c.range);
    ASSERT_EQ(nothing.has_value(), c.skipped);
    if (nothing) {
      EXPECT_EQ(nothing->outcome, TagsOutcome::Skipped);
      if (&c.reading != &oneShot && &c.reading != &cutShort) {
        EXPECT_NE(nothing->reason.find("--beats"), std::string::npos);
        EXPECT_NE(nothing->reason.find("--range"), std::string::npos);
      }
    }
  }
}

}  // namespace
