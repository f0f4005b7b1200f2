// SPDX-License-Identifier: GPL-3.0-or-later
// The three formats of a record, from readings made in memory.

#include "loop_tool/record_format.h"

#include <gtest/gtest.h>

namespace {

using loop_tool::RecordFormat;
using loop_tool::RecordLine;
using loop_tool::RecordStyle;

// Builds a reading of 88200 frames at 44100 Hz, so 2 seconds; 4 beats over 2 seconds gives 4 × 60
// / 2 = 120 BPM, which the tests below expect to see as the tempo.
loops::LoopReading TwoSeconds() {
  loops::LoopReading reading;
  reading.frames = 88200;
  reading.sampleRate = 44100;
  reading.seconds = 2;
  reading.beats = 4;
  reading.beatsFrom = loops::BeatsSource::Guess;
  reading.tempo = 120;
  // In the JSON expectation these are seven counts, 1 up to 64 by doubling, each tempo the count ×
  // 30 (60 s over 2 s), and the one at 4 beats carries "chosen".
  reading.candidates = loops::CandidatesFor(2);
  return reading;
}

// As headers alone give them (--fast): the records of old.
TEST(RecordFormat, EachFormatWritesTheSameColumns) {
  const loops::LoopReading reading = TwoSeconds();
  // RecordStyle's second member, when true, widens the table's figures from three decimals to six
  // (120.000 to 120.000000); the third, false here, leaves out the listening columns that the last
  // test turns on.
  const struct {
    RecordStyle style;
    std::string header;
    std::string line;
  } cases[] = {
      {{RecordFormat::Table, false, false},
       "       TEMPO   BEATS  FROM              SECONDS  FILE\n",
       "     120.000       4  guess               2.000  a.wav\n"},
      {{RecordFormat::Table, true, false},
       "       TEMPO   BEATS  FROM              SECONDS  FILE\n",
       "  120.000000       4  guess            2.000000  a.wav\n"},
      {{RecordFormat::Csv, false, false},
       "path,frames,sample_rate,seconds,exact,beats,beats_from,tempo,tempo_text,inexact_reason,"
       "beats_passed_over\r\n",
       "a.wav,88200,44100,2,true,4,guess,120,120.000,,\r\n"},
      {{RecordFormat::Json, false, false},
       "",
       "{\"path\":\"a.wav\",\"frames\":88200,\"sample_rate\":44100,\"seconds\":2,\"exact\":true,"
       "\"beats\":4,\"beats_from\":\"guess\",\"tempo\":120,\"tempo_text\":\"120.000\","
       "\"inexact_reason\":null,\"beats_passed_over\":null,\"candidates\":[{\"beats\":1,\"tempo\":"
       "30},{\"beats\":2,\"tempo\":60},"
       "{\"beats\":4,\"tempo\":120,\"chosen\":true},{\"beats\":8,\"tempo\":240},{\"beats\":16,"
       "\"tempo\":480},"
       "{\"beats\":32,\"tempo\":960},{\"beats\":64,\"tempo\":1920}]}\n"},
  };
  // The JSON header is empty, so a JSON run writes only records, one object per line; CSV lines
  // end in \r\n, the table's in \n.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(loop_tool::HeaderLine(c.style), c.header);
    EXPECT_EQ(RecordLine(c.style, "a.wav", reading), c.line);
  }
}

// An MP3 without the encoder's frame: its length is an estimate, and so is its tempo; the
// record says why. A file's own counts that make no tempo are named as passed over.
TEST(RecordFormat, AnEstimatedLengthMarksItsSecondsAndItsTempo) {
  // An inexact reading puts a ~ before the table's tempo and seconds, and CSV writes exact as
  // false with the reason in its own column; the passed-over sources are joined by a space.
  loops::LoopReading reading = TwoSeconds();
  reading.exact = false;
  reading.inexactReason = "An estimate.";
  reading.beatsPassedOver = {loops::BeatsSource::LoopInfo, loops::BeatsSource::Name};
  EXPECT_EQ(RecordLine({RecordFormat::Table, false, false}, "a.mp3", reading),
            "    ~120.000       4  guess              ~2.000  a.mp3\n");
  EXPECT_EQ(RecordLine({RecordFormat::Csv, false, false}, "a.mp3", reading),
            "a.mp3,88200,44100,2,false,4,guess,120,120.000,An estimate.,loop-info name\r\n");
  // Only two members are given, so the listening columns take the style's default.
  EXPECT_NE(RecordLine({RecordFormat::Json, false}, "a.mp3", reading).find(R"("exact":false,)"),
            std::string::npos);
  EXPECT_NE(RecordLine({RecordFormat::Json, false}, "a.mp3", reading)
                .find(R"("inexact_reason":"An estimate.","beats_passed_over":"loop-info name")"),
            std::string::npos);
}

TEST(RecordFormat, PathsAreQuotedAsEachFormatNeeds) {
  const loops::LoopReading reading = TwoSeconds();
  const struct {
    std::string path;
    std::string csv;
    std::string json;
  } cases[] = {
      {"plain.wav", "plain.wav", "\"plain.wav\""},
      {"a, b.wav", "\"a, b.wav\"", "\"a, b.wav\""},
      {"say \"hi\".wav", "\"say \"\"hi\"\".wav\"", "\"say \\\"hi\\\".wav\""},
      {"line\nbreak.wav", "\"line\nbreak.wav\"", "\"line\\u000abreak.wav\""},
      {"carriage\rreturn.wav", "\"carriage\rreturn.wav\"", "\"carriage\\u000dreturn.wav\""},
      {"back\\slash.wav", "back\\slash.wav", "\"back\\\\slash.wav\""},
      {"caf\xC3\xA9.wav", "caf\xC3\xA9.wav", "\"caf\xC3\xA9.wav\""},
      {"caf\xE9.wav", "caf\xE9.wav", "\"caf\\udce9.wav\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Only the path column is compared, up to the frames that follow it, so the rest of the line
    // does not matter here.
    EXPECT_TRUE(
        RecordLine({RecordFormat::Csv, false}, c.path, reading).starts_with(c.csv + ",88200,"));
    EXPECT_TRUE(RecordLine({RecordFormat::Json, false, false}, c.path, reading)
                    .starts_with("{\"path\":" + c.json + ",\"frames\""));
  }
  // The JSON error line escapes both its fields by the same rules as a record's path.
  EXPECT_EQ(loop_tool::ErrorLine("caf\xE9.wav", "It is \"bad\"."),
            "{\"path\":\"caf\\udce9.wav\",\"error\":\"It is \\\"bad\\\".\"}\n");
  // The plain message is for standard error: the program's name, the path and the text, with no
  // quoting.
  EXPECT_EQ(loop_tool::ErrorMessage("a.wav", "It is bad."), "tremlet-loop: a.wav: It is bad.\n");
}

// What listening found: the grid beside the tempo where the file is off it, a doubtful key
// marked, and no count for a one-shot or where none fits.
TEST(RecordFormat, ListenedRecordsSayTheGridAndOneShots) {
  loops::LoopReading offGrid = TwoSeconds();  // 4 beats by length: 120; the hits at 125
  // Read against the CSV expectation, the six fields are one_shot, ambiguous, grid tempo, on_grid,
  // trim in milliseconds and seconds heard; ambiguous shows as "guess?" in the table.
  offGrid.listening = loops::Listening{false, true, 125.0, false, -80.0, 2.0};
  offGrid.listening->key = loops::Key{6, loops::Mode::Minor};
  loops::LoopReading onGrid = TwoSeconds();
  // On the grid the table leaves GRID and TRIM blank, and with no key the KEY column is blank too.
  onGrid.listening = loops::Listening{false, false, 120.0, true, 0.0, 2.0};
  loops::LoopReading oneShot = TwoSeconds();
  // A one-shot has no count and no tempo: the table shows "-" in both columns and "one-shot" under
  // FROM, CSV leaves their columns empty, and JSON writes null.
  oneShot.beatsFrom = loops::BeatsSource::None;
  oneShot.beats = 0;
  oneShot.tempo = 0;
  oneShot.listening = loops::Listening{true, false, std::nullopt, std::nullopt, std::nullopt, 2.0};
  loops::LoopReading noFit = oneShot;
  noFit.listening->oneShot = false;
  // noCountFits shows as "no fit" under FROM, and keyAmbiguous puts a ? after the key ("Am?").
  noFit.listening->noCountFits = true;
  noFit.listening->key = loops::Key{9, loops::Mode::Minor};
  noFit.listening->keyAmbiguous = true;
  // The third member set to true adds the grid, trim and key columns to the table, and eleven
  // columns after beats_passed_over to CSV and JSON.
  const RecordStyle table{RecordFormat::Table, false, true};
  const RecordStyle csv{RecordFormat::Csv, false, true};
  const RecordStyle json{RecordFormat::Json, false, true};
  EXPECT_EQ(
      loop_tool::HeaderLine(table),
      "       TEMPO          GRID       TRIM   BEATS  FROM       KEY          SECONDS  FILE\n");
  EXPECT_EQ(
      RecordLine(table, "off.wav", offGrid),
      "     120.000       125.000     -80 ms       4  guess?     F#m            2.000  off.wav\n");
  EXPECT_EQ(
      RecordLine(table, "on.wav", onGrid),
      "     120.000                                4  guess                     2.000  on.wav\n");
  EXPECT_EQ(
      RecordLine(table, "kick.wav", oneShot),
      "           -                                -  one-shot                  2.000  kick.wav\n");
  EXPECT_EQ(
      RecordLine(table, "long.wav", noFit),
      "           -                                -  no fit     Am?            2.000  long.wav\n");
  EXPECT_EQ(loop_tool::HeaderLine(csv),
            "path,frames,sample_rate,seconds,exact,beats,beats_from,tempo,tempo_text,"
            "inexact_reason,beats_passed_over,one_shot,grid_tempo,grid_tempo_text,on_grid,"
            "trim_ms,ambiguous,seconds_heard,key,key_text,key_ambiguous,no_count_fits\r\n");
  EXPECT_EQ(RecordLine(csv, "off.wav", offGrid),
            "off.wav,88200,44100,2,true,4,guess,120,120.000,,,false,125,125.000,false,-80,true,2,"
            "F# minor,F#m,false,false\r\n");
  EXPECT_EQ(RecordLine(csv, "kick.wav", oneShot),
            "kick.wav,88200,44100,2,true,,none,,,,,true,,,,,false,2,,,false,false\r\n");
  EXPECT_EQ(RecordLine(csv, "long.wav", noFit),
            "long.wav,88200,44100,2,true,,none,,,,,false,,,,,false,2,A minor,Am,true,true\r\n");
  const std::string kick = RecordLine(json, "kick.wav", oneShot);
  // JSON writes null wherever CSV leaves a column empty, but booleans such as ambiguous stay false
  // rather than null.
  EXPECT_NE(kick.find(R"("beats":null,"beats_from":"none","tempo":null,"tempo_text":null,)"
                      R"("inexact_reason":null,"beats_passed_over":null,)"
                      R"("one_shot":true,"grid_tempo":null,"grid_tempo_text":null,"on_grid":null,)"
                      R"("trim_ms":null,"ambiguous":false,"seconds_heard":2,"key":null,)"
                      R"("key_text":null,"key_ambiguous":false,"no_count_fits":false,)"
                      R"("candidates":[)"),
            std::string::npos)
      << kick;
  // A DJ wheel's names where asked for, in the table and key_text; "key" stays the name.
  const RecordStyle camelot{.format = RecordFormat::Json,
                            .keyNotation = loops::KeyNotation::Camelot};
  // With Camelot only key_text changes, to "11A"; "key" keeps the name "F# minor" so that readers
  // of the JSON get one spelling whatever the style.
  EXPECT_NE(RecordLine(camelot, "off.wav", offGrid).find(R"("key":"F# minor","key_text":"11A")"),
            std::string::npos);
  RecordStyle openKey = table;
  openKey.keyNotation = loops::KeyNotation::OpenKey;
  // The table's KEY column follows the notation too, showing "4m" for F# minor.
  EXPECT_NE(RecordLine(openKey, "off.wav", offGrid).find(" 4m "), std::string::npos);
  // The one-shot's count is 0, and its candidate list marks none as chosen.
  EXPECT_EQ(kick.find("chosen"), std::string::npos);
}

TEST(RecordFormat, JsonHasNoInfinities) {
  loops::LoopReading reading = TwoSeconds();
  // JSON has no literal for infinity, so a tempo that is not finite must come out as null.
  reading.tempo = std::numeric_limits<double>::infinity();
  EXPECT_NE(RecordLine({RecordFormat::Json, false}, "a.wav", reading).find("\"tempo\":null"),
            std::string::npos);
}

}  // namespace
