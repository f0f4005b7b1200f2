// SPDX-License-Identifier: GPL-3.0-or-later
// Copies made of loop files, through the files: exact to the frame, read back with their
// count and tempo, named with it, tagged, and the sources never touched.

#include "conform/conforming.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>

#include "core/tempo_form.h"
#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using conform::ConformOutcome;
using conform::OutFormat;
using fixtures::Format;

// Reads the file with listening on; a `std::nullopt` count leaves the beat count to the reader. A
// failed read is recorded as a test failure, but a default `LoopReading` is returned so the
// remaining checks still run and report.
loops::LoopReading Read(const fs::path& path, std::optional<double> beats) {
  const loops::LoopResult result =
      loops::ReadLoopFile(path, {.beats = beats, .range = std::nullopt, .listen = true});
  EXPECT_TRUE(result.reading) << result.error;
  return result.reading.value_or(loops::LoopReading{});
}

// Opens the file with libsndfile only to fill `SF_INFO`. If the open fails, the zeroed struct
// comes back, so the later format, rate and channel checks fail rather than crash.
SF_INFO InfoOf(const fs::path& path) {
  SF_INFO info{};
  if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
    sf_close(file);
  }
  return info;
}

TEST(Conforming, CopiesAreExactToTheFrameAndReadBackAsMade) {
  fixtures::Folder folder;
  const struct {
    int rate;
    OutFormat format;
    conform::Method method;
    double to;
  } cases[] = {
      {44100, OutFormat::Wav, conform::Method::Stretch, 174},
      {48000, OutFormat::Aiff, conform::Method::Stretch, 97.5},
      {96000, OutFormat::Flac, conform::Method::Stretch, 128},
      {44100, OutFormat::Flac, conform::Method::Tape, 100},
      {48000, OutFormat::Wav, conform::Method::Tape, 143},
      {96000, OutFormat::Aiff, conform::Method::Tape, 120},
  };
  // Every case conforms the same kind of source, 4 beats at 90 BPM, to a different rate, output
  // format, method and target tempo.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz to " << c.to);
    // The rate in the name keeps each case's source apart from the others in the shared folder.
    const fs::path source = folder / ("loop 90 BPM " + std::to_string(c.rate) + ".wav");
    fixtures::WriteLoop(source, Format::Wav, {.tempo = 90, .beats = 4, .rate = c.rate});
    // The metadata and bytes are taken before conforming, so the checks at the end can show the
    // source was neither rewritten nor touched.
    struct stat before {};
    stat(source.c_str(), &before);
    const std::string bytes = fixtures::ReadBytes(source);
    const loops::LoopReading reading = Read(source, std::nullopt);
    const conform::ConformOptions options{.tempo = c.to, .method = c.method, .format = c.format};
    const conform::Conformed made =
        conform::ConformLoopFile(source, reading, folder / "copies", options);
    ASSERT_EQ(made.outcome, ConformOutcome::Made) << made.reason;
    EXPECT_EQ(fs::path(made.path).parent_path(), folder / "copies");
    EXPECT_EQ(fs::path(made.path).filename().string(),
              conform::CopyName(source.filename().string(), c.to, c.format));
    // Its length, count and tempo by its tags alone.
    const loops::LoopResult back =
        loops::ReadLoopFile(made.path, {.beats = {}, .range = {}, .listen = false});
    ASSERT_TRUE(back.reading) << back.error;
    EXPECT_EQ(back.reading->frames, made.shape.framesOut);
    // The copy's length must follow from its beats, rate and target tempo, rounded to the nearest
    // frame. For example, if `beatsOut` is 8 at 44100 Hz to 174: 8 * 60 * 44100 / 174 = 121655.17,
    // giving 121655 frames.
    EXPECT_EQ(back.reading->frames, std::llround(made.shape.beatsOut * 60 * c.rate / c.to));
    EXPECT_EQ(back.reading->sampleRate, c.rate);
    EXPECT_EQ(back.reading->beats, made.shape.beatsOut);
    EXPECT_EQ(back.reading->tempo, made.shape.tempoOut);
    // Names where the count was found on reading back: the loop-info chunk for WAV copies, a tag
    // for AIFF and FLAC.
    EXPECT_EQ(back.reading->beatsFrom,
              c.format == OutFormat::Wav ? loops::BeatsSource::LoopInfo : loops::BeatsSource::Tag);
    EXPECT_TRUE(back.reading->exact);
    // The source as it was, to the modification time.
    struct stat after {};
    stat(source.c_str(), &after);
    EXPECT_EQ(fixtures::ReadBytes(source), bytes);
    // Only the nanosecond part of the modification time is compared, next to the full byte
    // comparison above.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
}

// A copy already there stays unless forced; a dry run makes nothing; the sample format,
// the rate and the channels are the source's or the ones asked for.
TEST(Conforming, ACopyThereStaysAndTheFormatIsTheSourcesOrAsked) {
  fixtures::Folder folder;
  const fs::path source = folder / "loop.wav";
  fixtures::WriteLoop(source, Format::Wav, {.tempo = 120, .beats = 4});
  // The count is given as 4, so the copy's length does not depend on what the reader would find.
  const loops::LoopReading reading = Read(source, 4);
  const fs::path copies = folder / "copies";

  // Same tempo as the source, but a dry run: the outcome is `WouldMake`, and not even the copies
  // folder may be created.
  conform::ConformOptions options{.tempo = 120, .dryRun = true};
  const conform::Conformed dry = conform::ConformLoopFile(source, reading, copies, options);
  EXPECT_EQ(dry.outcome, ConformOutcome::WouldMake);
  EXPECT_FALSE(fs::exists(copies));

  options.dryRun = false;
  const conform::Conformed made = conform::ConformLoopFile(source, reading, copies, options);
  ASSERT_EQ(made.outcome, ConformOutcome::Made) << made.reason;
  // Nothing about the sample format was asked, so the copy keeps the source's 16-bit PCM WAV.
  EXPECT_EQ(InfoOf(made.path).format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // Overwrites the copy with marker bytes, so a later run that rewrote it would show.
  fixtures::WriteBytes(made.path, "mine");
  const conform::Conformed again = conform::ConformLoopFile(source, reading, copies, options);
  EXPECT_EQ(again.outcome, ConformOutcome::Skipped);
  EXPECT_EQ(fixtures::ReadBytes(made.path), "mine");

  // Forcing plus 24 bits, 48000 Hz and mono: the existing copy is replaced and every asked-for
  // property must appear in it.
  options.force = true;
  options.bits = 24;
  options.rate = 48000;
  options.mono = true;
  const conform::Conformed forced = conform::ConformLoopFile(source, reading, copies, options);
  ASSERT_EQ(forced.outcome, ConformOutcome::Made) << forced.reason;
  const SF_INFO info = InfoOf(forced.path);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 1);
  // 4 beats at 120 BPM last 2 seconds, which is 2 * 48000 = 96000 frames at the new rate.
  EXPECT_EQ(info.frames, 96000);

  // Into the source's own folder, under its own name: never.
  const fs::path named = folder / "loop 120 BPM.wav";
  // `force` is still set here, so the `Skipped` outcome below holds even with forcing on.
  fs::copy_file(source, named);
  const conform::Conformed itself =
      conform::ConformLoopFile(named, Read(named, std::nullopt), folder.path(), options);
  EXPECT_EQ(itself.outcome, ConformOutcome::Skipped);
  // The file that would have been both source and target keeps the bytes it was copied with.
  EXPECT_EQ(fixtures::ReadBytes(named), fixtures::ReadBytes(source));
}

}  // namespace
