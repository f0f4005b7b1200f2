// SPDX-License-Identifier: GPL-3.0-or-later
// The three formats of a record, from readings made in memory.

#include "loop_tool/record_format.h"

#include <gtest/gtest.h>

namespace {

using loop_tool::RecordFormat;
using loop_tool::RecordLine;
using loop_tool::RecordStyle;

loops::LoopReading TwoSeconds() {
  loops::LoopReading reading;
  reading.frames = 88200;
  reading.sampleRate = 44100;
  reading.seconds = 2;
  reading.beats = 4;
  reading.beatsFrom = loops::BeatsSource::Guess;
  reading.tempo = 120;
  reading.candidates = loops::CandidatesFor(2);
  return reading;
}

TEST(RecordFormat, EachFormatWritesTheSameColumns) {
  const loops::LoopReading reading = TwoSeconds();
  const struct {
    RecordStyle style;
    std::string header;
    std::string line;
  } cases[] = {
      {{RecordFormat::Table, false},
       "       TEMPO   BEATS  FROM              SECONDS  FILE\n",
       "     120.000       4  guess               2.000  a.wav\n"},
      {{RecordFormat::Table, true},
       "       TEMPO   BEATS  FROM              SECONDS  FILE\n",
       "  120.000000       4  guess            2.000000  a.wav\n"},
      {{RecordFormat::Csv, false},
       "path,frames,sample_rate,seconds,exact,beats,beats_from,tempo,tempo_text\r\n",
       "a.wav,88200,44100,2,true,4,guess,120,120.000\r\n"},
      {{RecordFormat::Json, false},
       "",
       "{\"path\":\"a.wav\",\"frames\":88200,\"sample_rate\":44100,\"seconds\":2,\"exact\":true,"
       "\"beats\":4,\"beats_from\":\"guess\",\"tempo\":120,\"tempo_text\":\"120.000\","
       "\"candidates\":[{\"beats\":1,\"tempo\":30},{\"beats\":2,\"tempo\":60},"
       "{\"beats\":4,\"tempo\":120},{\"beats\":8,\"tempo\":240},{\"beats\":16,\"tempo\":480},"
       "{\"beats\":32,\"tempo\":960},{\"beats\":64,\"tempo\":1920}]}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(loop_tool::HeaderLine(c.style), c.header);
    EXPECT_EQ(RecordLine(c.style, "a.wav", reading), c.line);
  }
}

// An MP3 without the encoder's frame: its length is an estimate, and so is its tempo.
TEST(RecordFormat, AnEstimatedLengthMarksItsSecondsAndItsTempo) {
  loops::LoopReading reading = TwoSeconds();
  reading.exact = false;
  EXPECT_EQ(RecordLine({}, "a.mp3", reading),
            "    ~120.000       4  guess              ~2.000  a.mp3\n");
  EXPECT_EQ(RecordLine({RecordFormat::Csv, false}, "a.mp3", reading),
            "a.mp3,88200,44100,2,false,4,guess,120,120.000\r\n");
  EXPECT_NE(RecordLine({RecordFormat::Json, false}, "a.mp3", reading).find("\"exact\":false"),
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
    EXPECT_TRUE(
        RecordLine({RecordFormat::Csv, false}, c.path, reading).starts_with(c.csv + ",88200,"));
    EXPECT_TRUE(RecordLine({RecordFormat::Json, false}, c.path, reading)
                    .starts_with("{\"path\":" + c.json + ",\"frames\""));
  }
  EXPECT_EQ(loop_tool::ErrorLine("caf\xE9.wav", "It is \"bad\"."),
            "{\"path\":\"caf\\udce9.wav\",\"error\":\"It is \\\"bad\\\".\"}\n");
  EXPECT_EQ(loop_tool::ErrorMessage("a.wav", "It is bad."), "tremlet-loop: a.wav: It is bad.\n");
}

TEST(RecordFormat, JsonHasNoInfinities) {
  loops::LoopReading reading = TwoSeconds();
  reading.tempo = std::numeric_limits<double>::infinity();
  EXPECT_NE(RecordLine({RecordFormat::Json, false}, "a.wav", reading).find("\"tempo\":null"),
            std::string::npos);
}

}  // namespace
