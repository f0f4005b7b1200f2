// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/loop_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/tempo_form.h"
#include "loop_tool/record_format.h"
#include "loops/loop_reading.h"
#include "ui/display_name.h"

namespace {

TEST(LoopRecord, ReadsTheFieldsTheWindowUsesAsTheVeryDoubles) {
  const auto record =
      ParseLoopRecord(R"({"path":"caf\udce9 \"x\".wav","frames":176401,"sample_rate":44100,)"
                      R"("seconds":4.000022675736961,"exact":false,"beats":16,"beats_from":"name",)"
                      R"("tempo":239.99863945578233,"tempo_text":"239.999",)"
                      R"("candidates":[{"beats":1,"tempo":15},{"beats":2,"tempo":30}]})");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->path, "caf\xE9 \"x\".wav");
  EXPECT_EQ(record->error, "");
  // Compared with ==, not within a tolerance, so the decimal text must parse to the very double
  // that 176401 / 44100 gives.
  EXPECT_EQ(record->seconds, 176401.0 / 44100);
  EXPECT_FALSE(record->exact);
  EXPECT_EQ(record->inexactReason, "");
  EXPECT_EQ(record->beats, 16);
  EXPECT_EQ(record->beatsFrom, "name");
  // The line has no ambiguous key at all, and that reads as false.
  EXPECT_FALSE(record->ambiguous);

  // A null grid_tempo is accepted and does not make the record fail.
  const auto guessed =
      ParseLoopRecord(R"({"path":"pad.wav","seconds":2,"exact":true,"beats":4,)"
                      R"("beats_from":"guess","grid_tempo":null,"ambiguous":true})");
  ASSERT_TRUE(guessed);
  EXPECT_TRUE(guessed->ambiguous);

  // A null beat count paired with beats_from "none" still makes a record, and the tool's reason
  // comes through unchanged.
  const auto cut = ParseLoopRecord(
      R"({"path":"cut.wav","seconds":3,"exact":false,"inexact_reason":"It is cut short.",)"
      R"("beats":null,"beats_from":"none","grid_tempo":null})");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->inexactReason, "It is cut short.");

  const auto failed =
      ParseLoopRecord(R"({"path":"notes.txt","error":"It is not a WAV file.\nReally \u00e9."})");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, "It is not a WAV file.\nReally \xC3\xA9.");
}

// What the tool writes is what the window reads: one contract, held by both sides' code.
TEST(LoopRecord, TheToolsRecordsReadAsTheyWereWritten) {
  // The reading is built by hand, so the test depends only on RecordLine's output and not on
  // decoding any audio.
  loops::LoopReading reading;
  reading.frames = 176401;
  reading.sampleRate = 44100;
  reading.seconds = 176401.0 / 44100;
  reading.beats = 8;
  reading.beatsFrom = loops::BeatsSource::Guess;
  reading.tempo = core::ConvertBeats(reading.seconds, 8);
  reading.candidates = loops::CandidatesFor(reading.seconds);
  reading.listening = loops::Listening{.ambiguous = true,
                                       .gridTempo = 121.3,
                                       .onGrid = false,
                                       .trimMs = -12.5,
                                       .secondsHeard = reading.seconds};
  tags::Tagging failed;
  // A tag write that failed is passed in next to a good reading, so the line carries the failure
  // as well as the measurements.
  failed.reason = failed.failure = "It may not be written.";
  const loop_tool::RecordStyle json{.format = loop_tool::RecordFormat::Json, .tags = true};
  const auto record =
      ParseLoopRecord(loop_tool::RecordLine(json, "caf\xE9 \"x\".wav", reading, &failed));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->path, "caf\xE9 \"x\".wav");
  EXPECT_EQ(record->error, "");  // a failed write is no unreadable file
  EXPECT_EQ(record->seconds, reading.seconds);
  EXPECT_EQ(record->beats, 8);
  EXPECT_EQ(record->beatsFrom, "guess");
  EXPECT_TRUE(record->ambiguous);
  EXPECT_EQ(record->gridTempo, 121.3);
  EXPECT_EQ(record->onGrid, false);
  // The grid tempo of 121.3 and onGrid false still give no off-grid tempo here.
  EXPECT_EQ(record->OffGridTempo(), std::nullopt);  // the count is only a guess

  const auto unreadable =
      ParseLoopRecord(loop_tool::ErrorLine("notes.txt", "It is not a WAV file."));
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(unreadable->error, "It is not a WAV file.");
}

TEST(LoopRecord, AnythingElseIsNoRecord) {
  // Each line below must be refused: an empty line, plain log text, a record missing its fields,
  // seconds given as a string, trailing text, an unclosed object, an unclosed string, an unknown
  // escape, and arrays nested twelve deep.
  for (const char* line : {
           "",
           "tremlet-loop: a.wav: It cannot be opened.",
           R"({"path":"a.wav"})",
           R"({"path":"a.wav","seconds":"2","exact":true,"beats":4,"beats_from":"guess"})",
           R"({"path":"a.wav","seconds":2,"exact":true,"beats":4,"beats_from":"guess"} x)",
           R"({"path":"a.wav","seconds":2,"exact":true,"beats":4,"beats_from":"guess")",
           R"({"path":"a.wav","error":"cut short)",
           R"({"path":"a.wav","error":"bad \q escape"})",
           R"({"path":"a.wav","error":"x","deep":[[[[[[[[[[[[]]]]]]]]]]]]})",
       }) {
    EXPECT_FALSE(ParseLoopRecord(line)) << line;
  }
}

// The name is the text after the last slash, so a path ending in a slash gives "". A byte that is
// not valid UTF-8 becomes U+FFFD, while valid UTF-8 is kept as it is.
TEST(DisplayName, TheNameAloneWithBytesThatAreNotUtf8Replaced) {
  EXPECT_EQ(DisplayName("/loops/kick.wav"), "kick.wav");
  EXPECT_EQ(DisplayName("/loops/caf\xE9.wav"), "caf\xEF\xBF\xBD.wav");
  EXPECT_EQ(DisplayName("caf\xC3\xA9.wav"), "caf\xC3\xA9.wav");
  EXPECT_EQ(DisplayName("/loops/"), "");
}

}  // namespace
