// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/loop_reading.h"

#include <gtest/gtest.h>

#include <random>

#include "core/tempo_form.h"
#include "tests/loops/fixtures.h"

namespace {

using fixtures::Format;
using loops::BeatsSource;

using loops::testing::kWrittenFormats;

// The header and the metadata alone, as --fast reads them: these fixtures are a steady
// tone, which a listener takes for a one-shot (tests/loops/listening_test.cpp listens).
const loops::LoopOptions kHeaderOnly{std::nullopt, std::nullopt, false};

// Reads with the given options, header-only unless told otherwise; a failed read records a test
// failure with the path and the error sentence, and returns an empty LoopReading so later checks
// fail instead of touching an empty optional.
loops::LoopReading ReadOk(const std::filesystem::path& path,
                          const loops::LoopOptions& options = kHeaderOnly) {
  const loops::LoopResult result = loops::ReadLoopFile(path.string(), options);
  EXPECT_TRUE(result.reading.has_value()) << path << ": " << result.error;
  return result.reading.value_or(loops::LoopReading{});
}

// Each written format is read by header alone and must give the frame count back unchanged, the
// length as the plain division of frames by rate and a guessed count of 8. For example, 176401 /
// 44100 = 4.0000227 s, and 8 beats in it is 119.99932 BPM.
TEST(LoopReading, EveryFormatGivesItsExactLengthAndTheCalculatorsTempo) {
  fixtures::Folder folder;
  // 176401 frames at 44100 Hz: 4.000022675736962 s, a length three decimals would round.
  for (const auto& c : kWrittenFormats) {
    SCOPED_TRACE(c.extension);
    const int rate = c.defaultRate;
    // Opus gets its own count, also one frame past a whole number, so that its length too sits
    // just over a round value.
    const std::int64_t frames = c.format == Format::OggOpus ? 192001 : 176401;
    const auto path = folder / ("loop." + std::string(c.extension));
    fixtures::WriteAudio(path, c.format, frames, rate);
    const loops::LoopReading reading = ReadOk(path);
    EXPECT_EQ(reading.frames, frames);
    EXPECT_EQ(reading.sampleRate, rate);
    // Exact equality: the length must be the unrounded quotient, not a value cut to a few
    // decimals.
    EXPECT_EQ(reading.seconds, static_cast<double>(frames) / rate);
    EXPECT_TRUE(reading.exact);
    EXPECT_EQ(reading.beatsFrom, BeatsSource::Guess);
    EXPECT_EQ(reading.beats, 8);  // 119.99932 BPM at 8 beats
    // The tempo must equal the calculator's bit for bit, so the reader may not round it or compute
    // it another way.
    EXPECT_EQ(reading.tempo, core::ConvertBeats(reading.seconds, 8));
  }
}

// The rows rank the sources: an option beats a loop chunk, a chunk beats a tag, a tag beats the
// name, the name beats a guess. 5.714 s holds 16 beats at 168 BPM or 8 at 84, so each row's count
// shows which source won; "tagged 84 BPM.wav" with tag 168 gives 16, so the tag, not the name,
// decided.
TEST(LoopReading, TheBeatCountComesFromTheMostTrustedSource) {
  fixtures::Folder folder;
  // 5.714285714 s: 16 beats at 168 BPM.
  constexpr std::int64_t kFrames = 252000;
  struct Case {
    const char* name;
    Format format;
    int acidOrBascBeats;  // 0: no loop chunk
    const char* tag;      // nullptr: no tag
    std::optional<double> option;
    double beats;
    BeatsSource from;
  };
  const Case cases[] = {
      {"plain.wav", Format::Wav, 0, nullptr, std::nullopt, 8, BeatsSource::Guess},
      {"x 168 BPM.wav", Format::Wav, 0, nullptr, std::nullopt, 16, BeatsSource::Name},
      {"tagged.flac", Format::Flac, 0, "168", std::nullopt, 16, BeatsSource::Tag},
      {"tagged.ogg", Format::OggVorbis, 0, "84", std::nullopt, 8, BeatsSource::Tag},
      {"tagged.mp3", Format::Mp3, 0, "168", std::nullopt, 16, BeatsSource::Tag},
      {"tagged 84 BPM.wav", Format::Wav, 0, "168", std::nullopt, 16, BeatsSource::Tag},
      {"acid 84 BPM.wav", Format::Wav, 12, "168", std::nullopt, 12, BeatsSource::LoopInfo},
      {"basc.aiff", Format::Aiff, 6, nullptr, std::nullopt, 6, BeatsSource::LoopInfo},
      {"acid.wav", Format::Wav, 12, "168", 2.5, 2.5, BeatsSource::Option},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    fixtures::WriteAudio(path, c.format, kFrames);
    if (c.acidOrBascBeats != 0) {
      // AIFF gets a BASC chunk, the others an ACID chunk whose tempo of 100 is ignored: the row
      // expects 12 beats, which over 5.714 s is 126 BPM, not 100.
      c.format == Format::Aiff ? fixtures::AddBascChunk(path, c.acidOrBascBeats)
                               : fixtures::AddAcidChunk(path, c.acidOrBascBeats, 100.0f);
    }
    if (c.tag != nullptr) {
      fixtures::SetTempoTag(path, c.tag);
    }
    // The option's count, an empty range and no listening, so only header, chunks, tags and name
    // are consulted.
    const loops::LoopReading reading = ReadOk(path, {c.option, {}, false});
    EXPECT_EQ(reading.beatsFrom, c.from);
    EXPECT_EQ(reading.beats, c.beats);
    EXPECT_EQ(reading.tempo, core::ConvertBeats(reading.seconds, c.beats));
  }
}

// A chunk with zero beats but a tempo still decides: 168 BPM over 5.714 s is 168 × 5.714 / 60 = 16
// beats.
TEST(LoopReading, AnAcidChunkWithoutBeatsGivesItsTempo) {
  fixtures::Folder folder;
  const auto path = folder / "acid.wav";
  fixtures::WriteAudio(path, Format::Wav, 252000);
  fixtures::AddAcidChunk(path, 0, 168.0f);
  const loops::LoopReading reading = ReadOk(path);
  EXPECT_EQ(reading.beatsFrom, BeatsSource::LoopInfo);
  EXPECT_EQ(reading.beats, 16);
}

// A count the file states is believed only where it makes a musical tempo; else it is
// passed over, the record says so, and the next source decides.
TEST(LoopReading, StatedCountsThatMakeNoTempoArePassedOver) {
  fixtures::Folder folder;
  constexpr std::int64_t kFrames = 252000;  // 5.714 s: 16 beats at 168 BPM
  const struct {
    const char* name;
    int acidBeats;  // -1: no acid chunk
    float acidTempo;
    const char* tag;  // nullptr: none
    double beats;
    BeatsSource from;
    std::vector<BeatsSource> passedOver;
  } cases[] = {
      {"many.wav", 128, 0, nullptr, 8, BeatsSource::Guess, {BeatsSource::LoopInfo}},
      {"fast.wav", 0, 1000, nullptr, 8, BeatsSource::Guess, {BeatsSource::LoopInfo}},
      {"slow.wav", 0, 20, "168", 16, BeatsSource::Tag, {BeatsSource::LoopInfo}},
      {"loop01 bpm168.wav", -1, 0, "5000", 16, BeatsSource::Name, {BeatsSource::Tag}},
      {"loop 7bpm.wav", -1, 0, nullptr, 8, BeatsSource::Guess, {}},
  };
  // Worked rows: 128 beats in 5.714 s would be 1344 BPM, a chunk tempo of 1000 or 20 is no musical
  // tempo either, and a tag of 5000 is passed over for the name's 168. Each passed-over source is
  // listed; the last row's list stays empty although it ends in a guess.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    fixtures::WriteAudio(path, Format::Wav, kFrames);
    if (c.acidBeats >= 0) {
      fixtures::AddAcidChunk(path, c.acidBeats, c.acidTempo);
    }
    if (c.tag != nullptr) {
      fixtures::SetTempoTag(path, c.tag);
    }
    const loops::LoopReading reading = ReadOk(path);
    EXPECT_EQ(reading.beats, c.beats);
    EXPECT_EQ(reading.beatsFrom, c.from);
    // The list is compared as a whole, so its order and any duplicate matter.
    EXPECT_EQ(reading.beatsPassedOver, c.passedOver);
  }
}

// A header that gives more audio than the file holds: the length read is what is there,
// and it is not exact; by the header for WAV, Wave64 and AIFF, by decoding for FLAC.
TEST(LoopReading, AFileCutShortIsNotExact) {
  fixtures::Folder folder;
  const struct {
    Format format;
    const char* name;
    bool byHeader;
  } cases[] = {
      {Format::Wav, "cut.wav", true},
      {Format::W64, "cut.w64", true},
      {Format::Aiff, "cut.aiff", true},
      {Format::Flac, "cut.flac", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    // 176400 frames at the default rate are four seconds; the first read, before cutting, must be
    // exact.
    fixtures::WriteAudio(path, c.format, 176400);  // 4 s
    const std::string whole = fixtures::ReadBytes(path);
    EXPECT_TRUE(ReadOk(path).exact);
    // Keeping three quarters of the bytes leaves the header claiming more audio than follows it.
    fixtures::WriteBytes(path, whole.substr(0, whole.size() * 3 / 4));
    // Default options here, not header-only, so that the shortfall is also found by reading the
    // audio; the reason must name it.
    const loops::LoopReading heard = ReadOk(path, {});
    EXPECT_FALSE(heard.exact);
    EXPECT_TRUE(heard.cutShort);
    EXPECT_NE(heard.inexactReason.find("cut short"), std::string::npos) << heard.inexactReason;
    // A header-only read notices the cut only where the header states the length and the bytes
    // fall short of it; for FLAC the shortfall shows only by decoding.
    EXPECT_EQ(ReadOk(path).cutShort, c.byHeader);
  }
}

TEST(LoopReading, AnMp3WithoutTheEncodersFrameIsNotExact) {
  fixtures::Folder folder;
  const auto path = folder / "loop.mp3";
  fixtures::WriteAudio(path, Format::Mp3, 88200);
  EXPECT_TRUE(ReadOk(path).exact);
  std::string bytes = fixtures::ReadBytes(path);
  // Renaming the encoder's info tag leaves the length to be estimated from the frames; the reading
  // is then neither exact nor cut short.
  const auto info = bytes.find("Xing");
  ASSERT_NE(info, std::string::npos);
  bytes.replace(info, 4, "Xyzw");  // the frame is then a frame of sound like the others
  fixtures::WriteBytes(path, bytes);
  const loops::LoopReading reading = ReadOk(path);
  EXPECT_FALSE(reading.exact);
  EXPECT_FALSE(reading.cutShort);
  EXPECT_NE(reading.inexactReason.find("estimate"), std::string::npos);
}

TEST(LoopReading, BadFilesGiveASentenceAndNeverARecord) {
  fixtures::Folder folder;
  fixtures::WriteAudio(folder / "good.wav", Format::Wav, 44100);
  const std::string good = fixtures::ReadBytes(folder / "good.wav");
  std::string zeroRate = good;
  zeroRate.replace(24, 4, std::string(4, '\0'));  // the fmt chunk's sample rate
  std::string huge = good;
  huge.replace(40, 4, "\xff\xff\xff\x7f");  // a data chunk of 2 GiB in a small file
  // A fixed seed makes the random bytes the same on every run.
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (char& c : noise) {
    c = static_cast<char>(random());
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty.wav", ""},
      {"truncated.wav", good.substr(0, 30)},
      {"zero-rate.wav", zeroRate},
      {"noise.wav", noise},
      {"riff-noise.wav", "RIFF\x10\0\0\0WAVE" + noise},
      {"text.wav", "not a sound file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::WriteBytes(folder / c.name, c.bytes);
    const loops::LoopResult result = loops::ReadLoopFile((folder / c.name).string(), {});
    EXPECT_FALSE(result.reading.has_value());
    EXPECT_FALSE(result.error.empty());
    // Every failure must be a full sentence ending in a period, never an empty string.
    EXPECT_TRUE(result.error.ends_with('.')) << result.error;
  }
  // A data chunk larger than the file is read up to the file's end.
  fixtures::WriteBytes(folder / "huge.wav", huge);
  const loops::LoopResult claimed = loops::ReadLoopFile((folder / "huge.wav").string(), {});
  // The oversized chunk may be refused or read; if read, it can give no more frames than the 44100
  // written.
  if (claimed.reading) {
    EXPECT_LE(claimed.reading->frames, 44100);
  }
  // The exact sentences for a missing path, a folder, an empty file and bytes of no known format.
  EXPECT_EQ(loops::ReadLoopFile((folder / "missing.wav").string(), {}).error,
            "It cannot be opened: No such file or directory.");
  EXPECT_EQ(loops::ReadLoopFile(folder.path().string(), {}).error, "It is a folder, not a file.");
  EXPECT_EQ(loops::ReadLoopFile((folder / "empty.wav").string(), {}).error, "The file is empty.");
  EXPECT_EQ(loops::ReadLoopFile((folder / "text.wav").string(), {}).error,
            "It is not a WAV, W64, AIFF, CAF, FLAC, Ogg or MP3 file.");

  // In the tool's own words where libsndfile's speak of something else: an MP3 cut short
  // is no "pipe", a broken AIFF no "No Error."
  fixtures::WriteAudio(folder / "whole.mp3", Format::Mp3, 88200);
  fixtures::WriteAudio(folder / "whole.aiff", Format::Aiff, 44100);
  std::string aiff = fixtures::ReadBytes(folder / "whole.aiff");
  // Renaming the sound chunk leaves an AIFF with a header but no audio.
  aiff.replace(aiff.find("SSND"), 4, "XXXX");
  const std::pair<std::string, std::string> damaged[] = {
      {"cut.mp3", fixtures::ReadBytes(folder / "whole.mp3").substr(0, 400)},
      {"no-sound.aiff", aiff},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    fixtures::WriteBytes(folder / name, bytes);
    EXPECT_EQ(loops::ReadLoopFile((folder / name).string(), {}).error,
              "The audio cannot be read: it is damaged, or cut short.");
  }
}

TEST(LoopReading, TheKindComesFromTheBytesNotTheName) {
  fixtures::Folder folder;
  fixtures::WriteAudio(folder / "flac.wav", Format::Flac, 88200);
  // A FLAC stream under a .wav name is still read in full, so the format is taken from the bytes.
  EXPECT_EQ(ReadOk(folder / "flac.wav").frames, 88200);
}

TEST(LoopReading, BytesInMemoryReadAsTheFileDoes) {
  fixtures::Folder folder;
  for (const auto& c : kWrittenFormats) {
    SCOPED_TRACE(c.extension);
    // The name gives 168 BPM and, where a tag is written, the tag gives 84; both reads must pick
    // the same source and the same count.
    const auto path = folder / ("m 168 bpm." + std::string(c.extension));
    fixtures::WriteAudio(path, c.format, 252000, c.defaultRate);
    // TagLib writes no tags into these.
    if (c.format != Format::Aiff && c.format != Format::W64 && c.format != Format::Caf) {
      fixtures::SetTempoTag(path, "84");
    }
    const loops::LoopResult fromFile = loops::ReadLoopFile(path.string(), {});
    // The file name is passed along so that the in-memory read can use it as a source exactly as
    // the file read does.
    const loops::LoopResult fromMemory =
        loops::ReadLoopBytes(fixtures::ReadBytes(path), path.filename().string(), {});
    ASSERT_TRUE(fromFile.reading && fromMemory.reading) << fromFile.error << fromMemory.error;
    EXPECT_EQ(fromMemory.reading->frames, fromFile.reading->frames);
    EXPECT_EQ(fromMemory.reading->beatsFrom, fromFile.reading->beatsFrom);
    EXPECT_EQ(fromMemory.reading->beats, fromFile.reading->beats);
  }
}

}  // namespace
