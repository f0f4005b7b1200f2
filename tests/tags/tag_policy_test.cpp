// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/tempo_form.h"

namespace {

using tags::TagPlace;
using tags::TagsOutcome;

// A loop `seconds` long holding `beats`, by the user's word, at its length's tempo.
loops::LoopReading Loop(double seconds, double beats) {
  // The count is marked as the user's and the tempo is the length's: Loop(2, 4) is 120 BPM, and
  // Loop(2.1, 4) about 114.286.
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
  // Each case pairs a place and a tempo with the reason that place cannot carry the count, or
  // none. A Vorbis comment keeps the fraction, so 120.5 over 600 s still reads back as 1205. The
  // acid chunk states its count itself, so the count must be whole. A tempo of 0.4 rounds to a
  // TBPM of 0.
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
    SCOPED_TRACE(std::string(tags::TagPlaceName(c.place)) + " " + std::to_string(c.beats));
    EXPECT_EQ(tags::CannotCarry(c.place, Loop(c.seconds, c.beats), c.tempo), c.reason);
  }
  // ID3 rounds half up to a whole number; Vorbis writes three decimals and the acid place six.
  EXPECT_EQ(tags::TempoText(TagPlace::Id3, 127.5), "128");  // half up
  EXPECT_EQ(tags::TempoText(TagPlace::Id3, 127.49999), "127");
  EXPECT_EQ(tags::TempoText(TagPlace::Vorbis, 127.5), "127.500");
  EXPECT_EQ(tags::TempoText(TagPlace::Acid, 117.99988851106527), "117.999886");
}

// Off its grid, a loop gets the grid's tempo, unless even that gives it another count.
TEST(TagPolicy, OffItsGridTheGridsTempoAndOnlyIfItKeepsTheCount) {
  loops::LoopReading reading = Loop(2.1, 4);
  // With no listening, the length's tempo (240 / 2.1 ≈ 114.286) is written. Once the loop is heard
  // off its grid, the grid's 120 is written instead, and Vorbis still carries 4 beats at it.
  EXPECT_EQ(tags::TempoToWrite(reading), reading.tempo);
  reading.listening = loops::Listening{.gridTempo = 120, .onGrid = false, .trimMs = 100};
  EXPECT_EQ(tags::TempoToWrite(reading), 120);
  EXPECT_EQ(tags::CannotCarry(TagPlace::Vorbis, reading, 120), std::nullopt);

  // At 140 BPM a beat lasts about 428.6 ms, so 321 ms is past half a beat. 140 × 2.321 / 60 ≈ 5.42
  // beats reads as 5 rather than 4, and the message gives the trim, the grid's tempo and both
  // counts.
  loops::LoopReading farOff = Loop(2.321, 4);
  farOff.listening = loops::Listening{.gridTempo = 140, .onGrid = false, .trimMs = 321};
  EXPECT_EQ(tags::NoTempoToWrite(farOff, std::nullopt),
            "It is cut 321 ms past its grid, half a beat or more: the grid's 140.000 BPM would "
            "read back as 5 beats, not 4.");
}

// A guessed count is written only where it is sure: heard clearly, or the one count the
// user's range leaves.
TEST(TagPolicy, OnlySureGuessesAreWritten) {
  // These are variants of one guessed 4-beat, 2 s loop. One guess is clear and one has a close
  // rival count; one has no listening at all and one has no count source. Another adds that no
  // count fits, and the last is the user's count on a reading marked inexact and cut short.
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
  // The range rows fit counts that double: at 2 s, 2, 4 and 8 beats are 60, 120 and 240 BPM.
  // 100–200 and 80–160 leave only 4, while 50–250 leaves all three.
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
    const std::optional<std::string> nothing = tags::NoTempoToWrite(c.reading, c.range);
    ASSERT_EQ(nothing.has_value(), c.skipped);
    // A skipped guess must point to --beats and --range. A one-shot and a cut-short loop are
    // exempt, since even a given count writes nothing for them.
    if (nothing && &c.reading != &oneShot && &c.reading != &cutShort) {
      EXPECT_NE(nothing->find("--beats"), std::string::npos);
      EXPECT_NE(nothing->find("--range"), std::string::npos);
    }
  }
}

}  // namespace

namespace {

// What a WAV's places call for (an acid chunk and ID3v2), the tempo and the key each on its
// own: a loop of 4 beats in 2 s (120 BPM) heard in F# minor.
TEST(TagPolicy, PlansEachTagOnItsOwn) {
  using O = TagsOutcome;
  using P = std::vector<TagPlace>;
  // The acid root note 66 is 60 + 6 with a major mode. The "both there" row still counts it as the
  // same key as F#m, so the root note is compared by pitch alone.
  const loops::Key fSharpMinor{6, loops::Mode::Minor};
  const tags::PlacedTempo sameTbpm{TagPlace::Id3, "120", 4.0};
  const tags::PlacedTempo otherTbpm{TagPlace::Id3, "90", 3.0};
  const tags::PlacedTempo sameAcid{TagPlace::Acid, "120", 4.0};
  const tags::PlacedKey sameKey{TagPlace::Id3, "F#m", fSharpMinor};
  const tags::PlacedKey otherKey{TagPlace::Id3, "Am", loops::Key{9, loops::Mode::Minor}};
  const tags::PlacedKey otherMode{TagPlace::Id3, "F#", loops::Key{6, loops::Mode::Major}};
  const tags::PlacedKey rootNote{TagPlace::Acid, "root note 66", loops::Key{6, loops::Mode::Major},
                                 true};
  // existing and replaced are written as tempo|key; left empty, they stand for "|", with both
  // sides empty.
  struct Row {
    const char* why;
    std::vector<tags::PlacedTempo> tempos;
    std::vector<tags::PlacedKey> keys;
    bool force = false;
    double beats = 4;  // 4.5: no place reads it back
    O tempo;
    P tempoPlaces;
    std::optional<O> key;
    P keyPlaces;
    std::string existing = {};  // tempo|key
    std::string replaced = {};
  };
  // Places come Acid first, then Id3. When the tempo is kept or skipped, the key goes into Id3
  // alone, since no acid chunk is made for a root note. Forcing over another tempo or key moves
  // the old text from existing to replaced.
  const Row rows[] = {
      {"nothing there",
       {},
       {},
       false,
       4,
       O::WouldWrite,
       {TagPlace::Acid, TagPlace::Id3},
       O::WouldWrite,
       {TagPlace::Acid, TagPlace::Id3}},
      {"both there",
       {sameAcid, sameTbpm},
       {rootNote, sameKey},
       false,
       4,
       O::Unchanged,
       {},
       O::Unchanged,
       {}},
      {"the tempo there, no key",
       {sameAcid, sameTbpm},
       {},
       false,
       4,
       O::Unchanged,
       {},
       O::WouldWrite,
       {TagPlace::Acid, TagPlace::Id3}},
      {"another tempo: kept; no acid chunk for the key",
       {otherTbpm},
       {},
       false,
       4,
       O::Kept,
       {},
       O::WouldWrite,
       {TagPlace::Id3},
       "90|"},
      {"another tempo forced",
       {otherTbpm},
       {},
       true,
       4,
       O::WouldWrite,
       {TagPlace::Acid, TagPlace::Id3},
       O::WouldWrite,
       {TagPlace::Acid, TagPlace::Id3},
       "|",
       "90|"},
      {"another key: kept",
       {sameAcid, sameTbpm},
       {rootNote, otherKey},
       false,
       4,
       O::Unchanged,
       {},
       O::Kept,
       {},
       "|Am"},
      {"another key forced",
       {sameAcid, sameTbpm},
       {rootNote, otherKey},
       true,
       4,
       O::Unchanged,
       {},
       O::WouldWrite,
       {TagPlace::Id3},
       "|",
       "|Am"},
      {"the tonic, another mode: kept",
       {sameAcid, sameTbpm},
       {rootNote, otherMode},
       false,
       4,
       O::Unchanged,
       {},
       O::Kept,
       {},
       "|F#"},
      {"4.5 beats: no place carries them; the key alone, without an acid chunk",
       {},
       {},
       false,
       4.5,
       O::Skipped,
       {},
       O::WouldWrite,
       {TagPlace::Id3}},
      {"4.5 beats, forced over another tempo: still nothing carries them",
       {otherTbpm},
       {},
       true,
       4.5,
       O::Skipped,
       {},
       O::WouldWrite,
       {TagPlace::Id3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Half as many seconds as beats keeps every row at 120 BPM, so the 4.5-beat rows (2.25 s)
    // differ from the others only in the count.
    loops::LoopReading reading = Loop(row.beats / 2, row.beats);
    reading.listening = loops::Listening{};
    reading.listening->key = fSharpMinor;
    const tags::TempoTags now{row.tempos, {}, row.keys};
    const tags::Plan plan =
        tags::PlanTags(tags::TagsOf(loops::FormatId::Wav), now, reading, {row.force, {}});
    EXPECT_EQ(plan.tempo, row.tempo);
    EXPECT_EQ(plan.writes.tempoPlaces, row.tempoPlaces);
    EXPECT_EQ(plan.key, row.key);
    EXPECT_EQ(plan.writes.keyPlaces, row.keyPlaces);
    EXPECT_EQ(plan.existingTempo + "|" + plan.existingKey,
              row.existing.empty() ? "|" : row.existing);
    EXPECT_EQ(plan.replacedTempo + "|" + plan.replacedKey,
              row.replaced.empty() ? "|" : row.replaced);
  }
  // No key heard: nothing of it. A doubtful one: skipped, with why.
  loops::LoopReading noKey = Loop(2, 4);
  noKey.listening = loops::Listening{};
  // With no key heard, the plan has no key outcome at all; a key marked ambiguous is skipped, with
  // the reason.
  EXPECT_EQ(tags::PlanTags(tags::TagsOf(loops::FormatId::Wav), {}, noKey, {}).key, std::nullopt);
  noKey.listening->key = fSharpMinor;
  noKey.listening->keyAmbiguous = true;
  const tags::Plan doubtful = tags::PlanTags(tags::TagsOf(loops::FormatId::Wav), {}, noKey, {});
  EXPECT_EQ(doubtful.key, O::Skipped);
  EXPECT_EQ(doubtful.reason, "Its key is doubtful: another fits its pitches nearly as well.");
  // Tags that would not come back the same: nothing is planned, and why is said.
  const tags::Plan unkeepable = tags::PlanTags(
      tags::TagsOf(loops::FormatId::Mp3), {{}, {}, {}, "It has a frame of no size."}, noKey, {});
  EXPECT_EQ(unkeepable.tempo, O::Skipped);
  EXPECT_TRUE(unkeepable.writes.tempoPlaces.empty());
  EXPECT_EQ(unkeepable.reason, "It has a frame of no size. It is left as it is.");
}

// Even the user's count writes no tempo for a one-shot, or at a tempo no music has.
TEST(TagPolicy, NoTempoNoMusicHasIsWrittenWhateverGaveTheCount) {
  // At 8 beats, 0.3 s would be 1600 BPM, but the one-shot reason is the one given.
  loops::LoopReading oneShot = Loop(0.3, 8);
  oneShot.listening = loops::Listening{.oneShot = true};
  EXPECT_EQ(tags::NoTempoToWrite(oneShot, std::nullopt),
            "A one-shot has no tempo to write, whatever its count.");
  // 16 × 60 / 1.439 ≈ 667.130 BPM, a tempo the policy refuses; 4 beats in 2 s passes.
  EXPECT_EQ(tags::NoTempoToWrite(Loop(1.439, 16), std::nullopt),
            "Its tempo, 667.130 BPM at 16 beats, is none music is played at.");
  EXPECT_EQ(tags::NoTempoToWrite(Loop(2, 4), std::nullopt), std::nullopt);
}

// A file's outcome from its tags'.
TEST(TagPolicy, AFilesOutcomeIsItsTagsWorst) {
  using O = TagsOutcome;
  // The cases rank Skipped below Unchanged below Kept, and Written below Failed. With no key
  // outcome, the tempo's outcome stands alone.
  EXPECT_EQ(tags::FileOutcome(O::Skipped, O::Written), O::Written);
  EXPECT_EQ(tags::FileOutcome(O::Kept, O::Unchanged), O::Kept);
  EXPECT_EQ(tags::FileOutcome(O::Skipped, O::Unchanged), O::Unchanged);
  EXPECT_EQ(tags::FileOutcome(O::Written, O::Failed), O::Failed);
  EXPECT_EQ(tags::FileOutcome(O::Skipped, std::nullopt), O::Skipped);
}

}  // namespace
