// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tagging.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include <taglib/id3v1tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

#include "loops/loop_reading.h"
#include "loops/tag_blocks.h"
#include "tags/file_replacement.h"
#include "tags/tag_reading.h"
#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;
using tags::TaggingStep;
using tags::TagsOutcome;

struct Taggable {
  Format format;
  std::string extension;
};
const Taggable kTaggable[] = {{Format::Wav, "wav"},      {Format::Aiff, "aiff"},
                              {Format::Flac, "flac"},    {Format::OggVorbis, "ogg"},
                              {Format::OggOpus, "opus"}, {Format::Mp3, "mp3"}};

int RateOf(Format format) {
  return format == Format::OggOpus ? 48000 : 44100;
}

// Two seconds holding four beats: 120 BPM.
fs::path WriteLoop(const fs::path& path, Format format) {
  fixtures::WriteLoop(path, format, {.tempo = 120, .beats = 4, .rate = RateOf(format)});
  return path;
}

loops::LoopReading ReadAs(const fs::path& path, std::optional<double> beats) {
  const loops::LoopResult result =
      loops::ReadLoopFile(path, {.beats = beats, .range = std::nullopt, .listen = !beats});
  if (!result.reading) {
    ADD_FAILURE() << path << ": " << result.error;
    return {};
  }
  return *result.reading;
}

tags::Tagging Tag(const fs::path& path, tags::TaggingOptions options = {}) {
  return tags::TagLoopFile(path, ReadAs(path, 4), options);
}

std::vector<float> Decoded(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  if (file != nullptr) {
    samples.resize(static_cast<std::size_t>(sf_readf_float(file, samples.data(), info.frames) *
                                            info.channels));
    sf_close(file);
  }
  return samples;
}

struct Snapshot {
  std::string bytes;
  timespec modified{};
  bool operator==(const Snapshot& other) const {
    return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

Snapshot SnapshotOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return {fixtures::ReadBytes(path), status.st_mtim};
}

std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".tremlet-tmp")) {
      names.push_back(entry.path().filename());
    }
  }
  return names;
}

// What ExifTool reads, "Group:Tag" to its value.
std::multimap<std::string, std::string> ExifTool(const fs::path& path) {
  const std::string command = "/usr/bin/exiftool -a -S -G1 '" + path.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::multimap<std::string, std::string> read;
  char line[4096];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    const std::size_t close = text.find("] ");
    const std::size_t colon = text.find(": ", close);
    if (text.starts_with("[") && close != std::string::npos && colon != std::string::npos) {
      std::string value = text.substr(colon + 2);
      value.erase(value.find_last_not_of("\r\n") + 1);
      read.emplace(text.substr(1, close - 1) + ":" + text.substr(close + 2, colon - close - 2),
                   value);
    }
  }
  if (pipe != nullptr) {
    pclose(pipe);
  }
  return read;
}

// ExifTool's reading less what a tagging run changes: the file's own attributes, the
// tempo's places and the ID3 tag's size.
std::multimap<std::string, std::string> AllButTempo(std::multimap<std::string, std::string> read) {
  std::erase_if(read, [](const auto& tag) {
    const std::string& key = tag.first;
    for (const char* changes :
         {"System:", "File:", "Composite:", "ExifTool:", "BeatsPerMinute", ":Bpm", "RIFF:Acidizer",
          "RIFF:Beats", "RIFF:Meter", "RIFF:Tempo", "RIFF:RootNote", "ID3"}) {
      if (key.find(changes) != std::string::npos) {
        return true;
      }
    }
    return false;
  });
  return read;
}

std::string Values(const std::multimap<std::string, std::string>& read, const std::string& end) {
  std::string values;
  for (const auto& [key, value] : read) {
    if (key.ends_with(end)) {
      values += (values.empty() ? "" : "|") + value;
    }
  }
  return values;
}

// A loop as a library holds it: plain, or tagged as a person would tag it.
fs::path LibraryLoop(const fixtures::Folder& folder, const Taggable& taggable, bool tagged) {
  const fs::path path = WriteLoop(folder / ("loop." + taggable.extension), taggable.format);
  if (tagged) {
    fixtures::AddUserTags(path, taggable.format);
  }
  return path;
}

TEST(Tagging, EveryFormatGetsItsPlacesAndKeepsEverythingElse) {
  for (const bool tagged : {false, true}) {
    for (const Taggable& taggable : kTaggable) {
      SCOPED_TRACE(taggable.extension + (tagged ? " tagged" : " plain"));
      fixtures::Folder folder;
      const fs::path path = LibraryLoop(folder, taggable, tagged);
      const std::vector<float> audio = Decoded(path);

      const tags::Tagging tagging = Tag(path);
      ASSERT_EQ(tagging.outcome, TagsOutcome::Written) << tagging.reason;
      EXPECT_TRUE(Leftovers(folder.path()).empty());

      // The file reads back to the very count and tempo by its tags alone.
      const loops::LoopReading back = ReadAs(path, std::nullopt);
      EXPECT_EQ(back.beats, 4);
      EXPECT_EQ(back.tempo, 120);
      EXPECT_TRUE(back.beatsFrom == loops::BeatsSource::Tag ||
                  back.beatsFrom == loops::BeatsSource::LoopInfo);
      EXPECT_EQ(Decoded(path), audio);

      // Tagged already: not touched again, to the modification time.
      const Snapshot written = SnapshotOf(path);
      EXPECT_EQ(Tag(path).outcome, TagsOutcome::Unchanged);
      EXPECT_EQ(SnapshotOf(path), written);
    }
  }
}

// Read by a program that shares no code with TagLib or ours, the tagged file has the
// tempo in its places and every other tag as before.
TEST(Tagging, ExifToolReadsTheTempoAndEverythingElseAsBefore) {
  if (access("/usr/bin/exiftool", X_OK) != 0) {
    GTEST_SKIP() << "ExifTool is not installed (Debian's libimage-exiftool-perl).";
  }
  for (const bool tagged : {false, true}) {
    for (const Taggable& taggable : kTaggable) {
      SCOPED_TRACE(taggable.extension + (tagged ? " tagged" : " plain"));
      fixtures::Folder folder;
      const fs::path path = LibraryLoop(folder, taggable, tagged);
      const auto before = ExifTool(path);
      ASSERT_EQ(Tag(path).outcome, TagsOutcome::Written);
      const auto exif = ExifTool(path);
      EXPECT_EQ(AllButTempo(exif), AllButTempo(before));
      if (taggable.format == Format::Wav) {
        EXPECT_EQ(Values(exif, "RIFF:Beats"), "4");
        EXPECT_EQ(Values(exif, "RIFF:Tempo"), "120");
        EXPECT_EQ(Values(exif, "RIFF:Meter"), "4/4");
      }
      // A WAV's ID3 chunk spelt "ID3 " (as TagLib writes it) is one ExifTool does not read.
      if (taggable.format == Format::Mp3 || taggable.format == Format::Aiff ||
          (taggable.format == Format::Wav && !tagged)) {
        EXPECT_EQ(Values(exif, ":BeatsPerMinute"), "120");
      }
      if (taggable.format == Format::Flac || taggable.format == Format::OggVorbis ||
          taggable.format == Format::OggOpus) {
        EXPECT_EQ(Values(exif, ":Bpm"), "120.000");
      }
      if (tagged && taggable.format != Format::Wav) {
        EXPECT_NE(Values(exif, ":Title"), "");
        EXPECT_NE(Values(exif, ":Picture"), "");
      }
    }
  }
}

// The key goes where each format keeps one, in ID3's spelling, and follows the tempo's
// policy: the same key is left alone, another kept unless forced, none heard writes none.
TEST(Tagging, TheKeyGoesWhereEachFormatKeepsIt) {
  const loops::Key fSharpMinor{6, loops::Mode::Minor};
  const loops::Key aMinor{9, loops::Mode::Minor};
  for (const Taggable& taggable : kTaggable) {
    SCOPED_TRACE(taggable.extension);
    fixtures::Folder folder;
    const fs::path path = WriteLoop(folder / ("loop." + taggable.extension), taggable.format);
    const auto heard = [&](std::optional<loops::Key> key) {
      loops::LoopReading reading = ReadAs(path, 4);
      reading.listening = loops::Listening{};
      reading.listening->key = key;
      return reading;
    };
    const auto keys = [&] {
      const int fd = open(path.c_str(), O_RDONLY);
      const tags::TempoTags held = tags::ReadTempoTags(*tags::TaggableFormatOf(fd).format, fd, 2);
      close(fd);
      std::string texts;
      for (const tags::PlacedKey& key : held.keys) {
        texts += (texts.empty() ? "" : "|") + key.text;
      }
      return texts;
    };
    ASSERT_EQ(tags::TagLoopFile(path, heard(fSharpMinor), {}).outcome, TagsOutcome::Written);
    EXPECT_EQ(keys(), taggable.format == Format::Wav ? "root note 66|F#m" : "F#m");
    EXPECT_EQ(ReadAs(path, std::nullopt).beats, 4);  // the tempo went in beside it

    EXPECT_EQ(tags::TagLoopFile(path, heard(fSharpMinor), {}).outcome, TagsOutcome::Unchanged);
    EXPECT_EQ(tags::TagLoopFile(path, heard(std::nullopt), {}).outcome, TagsOutcome::Unchanged);
    const tags::Tagging kept = tags::TagLoopFile(path, heard(aMinor), {});
    EXPECT_EQ(kept.outcome, TagsOutcome::Kept);
    EXPECT_EQ(kept.existingKey, "F#m");
    EXPECT_EQ(tags::TagLoopFile(path, heard(aMinor), {.force = true}).outcome,
              TagsOutcome::Written);
    EXPECT_EQ(keys(), taggable.format == Format::Wav ? "root note 69|Am" : "Am");
  }
  // A count only guessed is not written, but the key is; and no acid chunk is made for a
  // root note alone.
  {
    fixtures::Folder folder;
    const fs::path path = WriteLoop(folder / "guessed.wav", Format::Wav);
    loops::LoopReading guessed = ReadAs(path, std::nullopt);
    guessed.listening->ambiguous = true;
    guessed.listening->key = fSharpMinor;
    const tags::Tagging tagging = tags::TagLoopFile(path, guessed, {});
    EXPECT_EQ(tagging.outcome, TagsOutcome::Written);
    EXPECT_EQ(tagging.tempo, TagsOutcome::Skipped);
    EXPECT_EQ(tagging.key, TagsOutcome::Written);
    EXPECT_TRUE(tagging.reason.starts_with("The count is a guess")) << tagging.reason;
    EXPECT_EQ(tagging.note, "the key F#m into the ID3v2 TKEY");
    const int fd = open(path.c_str(), O_RDONLY);
    const tags::TempoTags held = tags::ReadTempoTags(*tags::TaggableFormatOf(fd).format, fd, 2);
    close(fd);
    EXPECT_TRUE(held.tempos.empty());
    ASSERT_EQ(held.keys.size(), 1u);
    EXPECT_EQ(held.keys[0].text, "F#m");
  }
  // libsndfile takes a WAV's acid root note for the loop's root key.
  fixtures::Folder folder;
  const fs::path wav = WriteLoop(folder / "loop.wav", Format::Wav);
  loops::LoopReading reading = ReadAs(wav, 4);
  reading.listening = loops::Listening{};
  reading.listening->key = fSharpMinor;
  ASSERT_EQ(tags::TagLoopFile(wav, reading, {}).outcome, TagsOutcome::Written);
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  SF_LOOP_INFO loop{};
  ASSERT_EQ(sf_command(file, SFC_GET_LOOP_INFO, &loop, sizeof loop), SF_TRUE);
  sf_close(file);
  EXPECT_EQ(loop.root_key, 66);
}

// libsndfile reads a WAV's acid chunk as the loop's information: the count, the tempo and
// the meter we wrote, in the fields it documents (so that a swap made in our writer and our
// reader alike is caught).
TEST(Tagging, LibsndfileReadsTheAcidChunksFields) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.wav", Format::Wav);
  ASSERT_EQ(tags::TagLoopFile(path, ReadAs(path, 8), {}).outcome, TagsOutcome::Written);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  SF_LOOP_INFO loop{};
  ASSERT_EQ(sf_command(file, SFC_GET_LOOP_INFO, &loop, sizeof loop), SF_TRUE);
  sf_close(file);
  EXPECT_EQ(loop.num_beats, 8);
  EXPECT_EQ(loop.bpm, 240);
  EXPECT_EQ(loop.time_sig_num, 4);
  EXPECT_EQ(loop.time_sig_den, 4);
  EXPECT_EQ(loop.loop_mode, SF_LOOP_FORWARD);
}

TEST(Tagging, TagsOfOtherKindsStayBesideTheNewOne) {
  // A sound editor's WAV has a LIST/INFO chunk and no ID3 chunk; an old MP3 an ID3v1 tag
  // and no ID3v2 tag.
  fixtures::Folder folder;
  const fs::path wav = WriteLoop(folder / "loop.wav", Format::Wav);
  {
    TagLib::RIFF::WAV::File file(wav.c_str());
    file.InfoTag()->setTitle("from the editor");
    ASSERT_TRUE(file.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripNone));
  }
  const fs::path mp3 = WriteLoop(folder / "loop.mp3", Format::Mp3);
  {
    TagLib::MPEG::File file(mp3.c_str());
    file.ID3v1Tag(true)->setTitle("from the old player");
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone));
  }
  for (const fs::path& path : {wav, mp3}) {
    SCOPED_TRACE(path.filename());
    const std::string before = fixtures::ReadBytes(path);
    const tags::Tagging tagging = Tag(path);
    EXPECT_EQ(tagging.outcome, TagsOutcome::Written) << tagging.reason;
    const std::string after = fixtures::ReadBytes(path);
    const std::string title =
        path.extension() == ".wav" ? "from the editor" : "from the old player";
    EXPECT_NE(after.find(title), std::string::npos);
  }
}

TEST(Tagging, AnID3TagKeepsItsVersion) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.mp3", Format::Mp3);
  fixtures::AddUserTags(path, Format::Mp3);  // v2.3
  ASSERT_EQ(Tag(path).outcome, TagsOutcome::Written);
  const std::string bytes = fixtures::ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, 4), std::string("ID3\x03", 4));
  EXPECT_EQ(bytes.substr(bytes.size() - 128, 3), "TAG");  // the ID3v1 tag stays too
}

TEST(Tagging, AnotherTempoIsKeptUnlessForced) {
  for (const Taggable& taggable : kTaggable) {
    SCOPED_TRACE(taggable.extension);
    fixtures::Folder folder;
    const fs::path path = WriteLoop(folder / ("loop." + taggable.extension), taggable.format);
    fixtures::SetTempoTag(path, "90");  // three beats in two seconds
    const Snapshot before = SnapshotOf(path);

    const tags::Tagging kept = Tag(path);
    EXPECT_EQ(kept.outcome, TagsOutcome::Kept);
    EXPECT_EQ(kept.existingTempo, "90");
    EXPECT_EQ(SnapshotOf(path), before);

    EXPECT_EQ(Tag(path, {.force = true, .dryRun = false, .range = {}, .afterStep = {}}).outcome,
              TagsOutcome::Written);
    const int fd = open(path.c_str(), O_RDONLY);
    const tags::TempoTags held = tags::ReadTempoTags(*tags::TaggableFormatOf(fd).format, fd, 2);
    close(fd);
    std::vector<std::string> texts;
    for (const tags::PlacedTempo& tempo : held.tempos) {
      texts.push_back(tempo.text);
    }
    // One tempo in each place, never two.
    if (taggable.format == Format::Wav) {
      EXPECT_EQ(texts, (std::vector<std::string>{"120", "120"}));
    } else if (taggable.format == Format::Mp3 || taggable.format == Format::Aiff) {
      EXPECT_EQ(texts, std::vector<std::string>{"120"});
    } else {
      EXPECT_EQ(texts, std::vector<std::string>{"120.000"});
    }
  }
}

TEST(Tagging, AWavIsTaggedOnlyWhenBothPlacesGiveTheCount) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.wav", Format::Wav);
  fixtures::AddAcidChunk(path, 4, 120);
  const Snapshot before = SnapshotOf(path);
  ASSERT_EQ(Tag(path).outcome, TagsOutcome::Written);  // the ID3 chunk was missing
  const std::string bytes = fixtures::ReadBytes(path);
  // The acid chunk as it was, once; the ID3 chunk added.
  EXPECT_EQ(bytes.find("acid"), before.bytes.find("acid"));
  EXPECT_EQ(bytes.find("acid", bytes.find("acid") + 1), std::string::npos);
  EXPECT_NE(bytes.find("id3 "), std::string::npos);

  fixtures::AddAcidChunk(WriteLoop(folder / "other.wav", Format::Wav), 8, 240);
  const tags::Tagging kept = Tag(folder / "other.wav");
  EXPECT_EQ(kept.outcome, TagsOutcome::Kept);
  EXPECT_EQ(kept.existingTempo, "240");
}

TEST(Tagging, WhatAPlaceCannotCarryIsNotWritten) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.wav", Format::Wav);
  const Snapshot before = SnapshotOf(path);
  const tags::Tagging tagging = tags::TagLoopFile(path, ReadAs(path, 4.5), {});
  EXPECT_EQ(tagging.outcome, TagsOutcome::Skipped);
  EXPECT_EQ(tagging.reason,
            "An acid chunk holds a whole number of beats, not 4.5. An ID3v2 TBPM of 135 would "
            "read back as 5 beats, not 4.5.");
  EXPECT_EQ(SnapshotOf(path), before);
}

TEST(Tagging, AFileOffItsGridGetsTheGridsTempo) {
  fixtures::Folder folder;
  const fs::path path = folder / "loop.wav";
  fixtures::WriteLoop(path, Format::Wav, {.tempo = 120, .beats = 4, .trimSeconds = 0.1});
  const loops::LoopReading reading = ReadAs(path, std::nullopt);
  ASSERT_TRUE(reading.listening && reading.listening->onGrid == false);
  const tags::Tagging tagging = tags::TagLoopFile(path, reading, {});
  ASSERT_EQ(tagging.outcome, TagsOutcome::Written) << tagging.reason;
  const loops::LoopReading back = ReadAs(path, std::nullopt);
  EXPECT_EQ(back.beats, reading.beats);
  EXPECT_EQ(back.tempo, reading.tempo);  // its length's, as before
  const int fd = open(path.c_str(), O_RDONLY);
  const tags::TempoTags held = tags::ReadTempoTags(*tags::TaggableFormatOf(fd).format, fd, 2.1);
  close(fd);
  ASSERT_EQ(held.tempos.size(), 2u);
  EXPECT_EQ(held.tempos[1].text, "120");  // the grid's, not the length's 114.286

  // Cut a quarter of a second long, the grid's tempo rounded in TBPM gives it five beats:
  // only the acid chunk, which says the count itself, is written.
  const fs::path longer = folder / "longer.wav";
  fixtures::WriteLoop(longer, Format::Wav, {.tempo = 120, .beats = 4, .trimSeconds = 0.25});
  const tags::Tagging acidOnly = tags::TagLoopFile(longer, ReadAs(longer, std::nullopt), {});
  EXPECT_EQ(acidOnly.outcome, TagsOutcome::Written);
  EXPECT_EQ(acidOnly.reason, "An ID3v2 TBPM of 120 would read back as 5 beats, not 4.");
  EXPECT_TRUE(acidOnly.note.ends_with(" into the acid chunk")) << acidOnly.note;
  EXPECT_EQ(ReadAs(longer, std::nullopt).beats, 4);
  EXPECT_EQ(fixtures::ReadBytes(longer).find("id3 "), std::string::npos);

  // Further off, even the grid's exact tempo gives another count, in any place.
  loops::LoopReading farOff = ReadAs(longer, 4);
  farOff.listening = loops::Listening{.gridTempo = 140, .onGrid = false, .trimMs = 321};
  EXPECT_EQ(tags::TagLoopFile(longer, farOff, {}).reason,
            "It is cut 321 ms past its grid, half a beat or more: the grid's 140.000 BPM would "
            "read back as 5 beats, not 4.");
}

TEST(Tagging, ADryRunWritesNothing) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.flac", Format::Flac);
  const Snapshot before = SnapshotOf(path);
  EXPECT_EQ(Tag(path, {.force = false, .dryRun = true, .range = {}, .afterStep = {}}).outcome,
            TagsOutcome::WouldWrite);
  EXPECT_EQ(SnapshotOf(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Runs `body` in a child process and gives its wait status: what a kill, a file size limit
// or another user does to a process stays in the child.
template <typename Body>
int InChild(Body body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(Tagging, KilledAtAnyStepTheFileIsWhollyOldOrWhollyNew) {
  for (const TaggingStep killedAt :
       {TaggingStep::Created, TaggingStep::Copied, TaggingStep::Finished, TaggingStep::Verified,
        TaggingStep::Replaced}) {
    SCOPED_TRACE(static_cast<int>(killedAt));
    fixtures::Folder folder;
    const fs::path path = WriteLoop(folder / "loop.mp3", Format::Mp3);
    fixtures::AddUserTags(path, Format::Mp3);
    const std::string before = fixtures::ReadBytes(path);
    const loops::LoopReading reading = ReadAs(path, 4);

    const int status = InChild([&] {
      tags::TagLoopFile(path, reading,
                        {.force = false,
                         .dryRun = false,
                         .range = {},
                         .afterStep = [&](TaggingStep step, const std::string&) {
                           if (step == killedAt) {
                             kill(getpid(), SIGKILL);
                           }
                         }});
      return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    if (killedAt == TaggingStep::Replaced) {
      EXPECT_EQ(ReadAs(path, std::nullopt).beatsFrom, loops::BeatsSource::Tag);
      EXPECT_TRUE(Leftovers(folder.path()).empty());
    } else {
      EXPECT_EQ(fixtures::ReadBytes(path), before);
      ASSERT_EQ(Leftovers(folder.path()).size(), 1u);
    }
    // The next run over the folder knows the leftover for what it is, and removes it.
    for (const std::string& name : Leftovers(folder.path())) {
      EXPECT_TRUE(tags::IsTemporaryName(name));
      EXPECT_TRUE(tags::RemoveLeftover(folder / name));
    }
    EXPECT_TRUE(Leftovers(folder.path()).empty());
  }
}

TEST(Tagging, ALiveRunsTemporaryFileIsNotRemoved) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.flac", Format::Flac);
  bool seen = false;
  Tag(path, {.force = false,
             .dryRun = false,
             .range = {},
             .afterStep = [&](TaggingStep step, const std::string& temporary) {
               if (step == TaggingStep::Copied) {
                 EXPECT_FALSE(tags::RemoveLeftover(temporary));
                 seen = fs::exists(temporary);
               }
             }});
  EXPECT_TRUE(seen);
}

// A second run walking the folder removes what a killed run left: never a file that a live
// run has just made and not yet locked. Made again and again beside a run that removes
// leftovers as fast as it can.
TEST(Tagging, ANewFileIsNeverTakenForALeftover) {
  fixtures::Folder folder;
  const std::string target = (folder / "loop.wav").string();
  std::atomic<bool> making{true};
  std::thread remover([&] {
    while (making.load()) {
      for (const std::string& name : Leftovers(folder.path())) {
        tags::RemoveLeftover(folder / name);
      }
    }
  });
  int lost = 0;
  for (int made = 0; made < 3000; ++made) {
    tags::Replacement replacement;
    ASSERT_EQ(replacement.CreateBeside(target), "");
    struct stat open {};
    struct stat named {};
    if (fstat(replacement.fd(), &open) != 0 || lstat(replacement.path().c_str(), &named) != 0 ||
        open.st_ino != named.st_ino) {
      ++lost;
    }
  }
  making.store(false);
  remover.join();
  EXPECT_EQ(lost, 0);
}

TEST(Tagging, AFileChangedOrGoneUnderneathIsLeftAsItNowIs) {
  struct Case {
    const char* what;
    void (*change)(const fs::path&);
  };
  const Case cases[] = {
      {"appended to",
       [](const fs::path& path) { fixtures::WriteBytes(path, fixtures::ReadBytes(path) + "x"); }},
      {"deleted", [](const fs::path& path) { fs::remove(path); }},
      {"replaced",
       [](const fs::path& path) {
         fixtures::WriteBytes(path.string() + ".new", "another file");
         fs::rename(path.string() + ".new", path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::Folder folder;
    const fs::path path = WriteLoop(folder / "loop.wav", Format::Wav);
    std::optional<std::string> changed;
    const tags::Tagging tagging =
        Tag(path, {.force = false,
                   .dryRun = false,
                   .range = {},
                   .afterStep = [&](TaggingStep step, const std::string&) {
                     if (step == TaggingStep::Verified) {
                       c.change(path);
                       if (fs::exists(path)) {
                         changed = fixtures::ReadBytes(path);
                       }
                     }
                   }});
    EXPECT_EQ(tagging.outcome, TagsOutcome::Failed);
    EXPECT_EQ(tagging.reason, "It changed while it was being tagged; it is left as it now is.");
    EXPECT_TRUE(Leftovers(folder.path()).empty());
    EXPECT_EQ(fs::exists(path), changed.has_value());
    if (changed) {
      EXPECT_EQ(fixtures::ReadBytes(path), *changed);
    }
  }
}

// Once the new file has taken the old one's place, a failure to flush the folder cannot
// put the old one back: the record says the file is written, and what failed.
TEST(Tagging, AFolderNotFlushedAfterTheRenameLeavesTheFileWrittenAndSaysSo) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.flac", Format::Flac);
  const tags::Tagging tagging = Tag(
      path, {.force = false, .dryRun = false, .range = {}, .afterStep = {}, .flushFolder = [](int) {
               errno = EIO;
               return -1;
             }});
  EXPECT_EQ(tagging.outcome, TagsOutcome::Written);
  EXPECT_EQ(tagging.reason,
            "It is written, but its folder cannot be flushed to the disk: Input/output error.");
  EXPECT_EQ(ReadAs(path, std::nullopt).beatsFrom, loops::BeatsSource::Tag);
  EXPECT_TRUE(Leftovers(folder.path()).empty());
}

TEST(Tagging, AFullDiskLeavesTheFileAsItWas) {
  // A file size limit fails writes as a full disk does, at any byte: while the copy is
  // made, and while TagLib grows it by the tag (a file with no tag yet has no room for one).
  for (const Taggable& taggable : kTaggable) {
    for (const bool duringTheTag : {false, true}) {
      SCOPED_TRACE(taggable.extension + (duringTheTag ? " during the tag" : " during the copy"));
      fixtures::Folder folder;
      const fs::path path = WriteLoop(folder / ("loop." + taggable.extension), taggable.format);
      if (!duringTheTag) {
        fixtures::AddUserTags(path, taggable.format);
      }
      const std::string before = fixtures::ReadBytes(path);
      const loops::LoopReading reading = ReadAs(path, 4);
      const std::size_t copied = before.size() + (taggable.format == Format::Wav ? 32 : 0);
      const auto limit = static_cast<rlim_t>(duringTheTag ? copied + 8 : before.size() / 2);
      const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        const tags::Tagging tagging = tags::TagLoopFile(path, reading, {});
        std::fprintf(stderr, "%s\n", tagging.reason.c_str());
        return tagging.outcome == TagsOutcome::Failed ? 0 : 1;
      });
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) {
        EXPECT_TRUE(fixtures::ReadBytes(path) == before);
      } else {
        // Opus files come with room for tags: the tag fits, nothing grows, nothing fails.
        EXPECT_TRUE(duringTheTag);
        EXPECT_EQ(ReadAs(path, std::nullopt).beatsFrom, loops::BeatsSource::Tag);
      }
      EXPECT_TRUE(Leftovers(folder.path()).empty());
    }
  }
}

// The file's permissions, owner and extended attributes, with its name and link count.
TEST(Tagging, TheNewFileHasTheOldOnesAttributes) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.ogg", Format::OggVorbis);
  chmod(path.c_str(), 0640);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
  }
  const bool xattrs = setxattr(path.c_str(), "user.origin", "drums", 5, 0) == 0;
  fs::create_symlink(path, folder / "link.ogg");

  ASSERT_EQ(Tag(folder / "link.ogg").outcome, TagsOutcome::Written);
  EXPECT_TRUE(fs::is_symlink(folder / "link.ogg"));
  struct stat status {};
  stat(path.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_nlink, 1u);
  if (root) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 5);
    EXPECT_STREQ(value, "drums");
  }
  EXPECT_EQ(ReadAs(path, std::nullopt).beatsFrom, loops::BeatsSource::Tag);
}

TEST(Tagging, WhatMayNotBeReplacedIsRefused) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& folder, const fs::path& file);
    std::string error;
  };
  const Case cases[] = {
      {"a hard link",
       [](const fs::path& folder, const fs::path& file) {
         fs::create_hard_link(file, folder / "again.wav");
       },
       "It has 2 hard links; a new file in its place would split them."},
      {"a read-only file", [](const fs::path&, const fs::path& file) { chmod(file.c_str(), 0444); },
       "It may not be written: Permission denied."},
      {"a read-only folder",
       [](const fs::path& folder, const fs::path&) { chmod(folder.c_str(), 0555); },
       "Its folder takes no new file: Permission denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::Folder folder;
    const fs::path path = WriteLoop(folder / "loop.wav", Format::Wav);
    const loops::LoopReading reading = ReadAs(path, 4);
    c.prepare(folder.path(), path);
    const Snapshot before = SnapshotOf(path);
    // Root may write anything: the refusals are a user's, so a user is asked.
    const int status = InChild([&] {
      if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        if (chown(folder.path().c_str(), kNobody, kNobody) != 0 ||
            chown(path.c_str(), kNobody, kNobody) != 0) {
          return 2;
        }
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
          return 2;
        }
      }
      const tags::Tagging tagging = tags::TagLoopFile(path, reading, {});
      std::fprintf(stderr, "%s\n", tagging.reason.c_str());
      return tagging.outcome == TagsOutcome::Failed && tagging.reason == c.error ? 0 : 1;
    });
    chmod(folder.path().c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(SnapshotOf(path), before);
    EXPECT_TRUE(Leftovers(folder.path()).empty());
  }
}

TEST(Tagging, OneShotsAndFormatsWithoutAPlaceAreLeftAlone) {
  fixtures::Folder folder;
  loops::LoopReading oneShot;
  oneShot.beatsFrom = loops::BeatsSource::None;
  EXPECT_EQ(tags::TagLoopFile("any.wav", oneShot, {}).outcome, TagsOutcome::Skipped);

  const fs::path caf = WriteLoop(folder / "loop.caf", Format::Caf);
  const tags::Tagging tagging = Tag(caf);
  EXPECT_EQ(tagging.outcome, TagsOutcome::Skipped);
  EXPECT_EQ(tagging.reason, "Tags are not written into CAF files.");
}

}  // namespace

namespace {

// An ID3v2.3 tag of text frames, each id and text in Latin-1.
std::string Id3Tag(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    const std::string data = std::string(1, '\0') + text;
    body += id;
    for (int shift = 24; shift >= 0; shift -= 8) {
      body += static_cast<char>(data.size() >> shift & 0xFF);
    }
    body += std::string(2, '\0') + data;
  }
  std::string tag = std::string("ID3\x03\0\0", 6);
  for (int shift = 21; shift >= 0; shift -= 7) {
    tag += static_cast<char>(body.size() >> shift & 0x7F);
  }
  return tag + body;
}

// A WAV with a chunk added at its end, its RIFF size grown to count it.
std::string WithChunk(std::string wav, const std::string& id, const std::string& data) {
  std::string chunk = id;
  for (int shift = 0; shift < 32; shift += 8) {
    chunk += static_cast<char>(data.size() >> shift & 0xFF);
  }
  chunk += data + std::string(data.size() % 2, '\0');
  wav += chunk;
  const auto size = static_cast<std::uint32_t>(wav.size() - 8);
  for (int i = 0; i < 4; ++i) {
    wav[4 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i) & 0xFF);
  }
  return wav;
}

// The Ogg page checksum (RFC 3533), to mend a page after a byte of it changed.
void MendOggPage(std::string& file, std::size_t page) {
  std::uint32_t table[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    table[i] = r;
  }
  std::size_t size = 27 + static_cast<unsigned char>(file[page + 26]);
  for (std::size_t i = 0; i < static_cast<unsigned char>(file[page + 26]); ++i) {
    size += static_cast<unsigned char>(file[page + 27 + i]);
  }
  std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(page + 22), 4, '\0');
  std::uint32_t crc = 0;
  for (std::size_t i = page; i < page + size; ++i) {
    crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(file[i])) & 0xFF];
  }
  for (int i = 0; i < 4; ++i) {
    file[page + 22 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i) & 0xFF);
  }
}

// Tags a tag library would not write back as they are: the file is left as it is, with
// why; a tempo or key in a second tag is the file's own.
TEST(Tagging, DamagedTagsAreNeverRewritten) {
  fixtures::Folder folder;
  const auto tagged = [&](const char* name, Format format) {
    const fs::path path = WriteLoop(folder / name, format);
    fixtures::AddUserTags(path, format);
    return path;
  };
  // A second ID3 chunk, with a tempo and a key, or with a title alone.
  const fs::path twoTagged = tagged("two-tagged.wav", Format::Wav);
  fixtures::WriteBytes(twoTagged, WithChunk(fixtures::ReadBytes(twoTagged), "id3 ",
                                            Id3Tag({{"TBPM", "77"}, {"TKEY", "Am"}})));
  const fs::path twoTitled = tagged("two-titled.wav", Format::Wav);
  fixtures::WriteBytes(
      twoTitled, WithChunk(fixtures::ReadBytes(twoTitled), "id3 ", Id3Tag({{"TIT2", "second"}})));
  // An MP3 frame of no size, and one that runs past its tag.
  const fs::path noSize = tagged("no-size.mp3", Format::Mp3);
  const fs::path pastTag = tagged("past-tag.mp3", Format::Mp3);
  for (const auto& [path, size] : {std::pair{noSize, std::string(4, '\0')},
                                   std::pair{pastTag, std::string("\x7F\xFF\xFF\xFF", 4)}}) {
    std::string bytes = fixtures::ReadBytes(path);
    bytes.replace(bytes.find("TIT2") + 4, 4, size);
    fixtures::WriteBytes(path, bytes);
  }
  // A FLAC whose comment claims a field more than it holds.
  const fs::path badComment = tagged("bad-comment.flac", Format::Flac);
  {
    std::string bytes = fixtures::ReadBytes(badComment);
    const std::size_t vendor = bytes.find("reference libFLAC");
    ASSERT_NE(vendor, std::string::npos);
    const std::size_t count = vendor + static_cast<unsigned char>(bytes[vendor - 4]);
    ++bytes[count];
    fixtures::WriteBytes(badComment, bytes);
  }
  // An Opus comment header with data after its fields that editors are to keep.
  const fs::path tail = WriteLoop(folder / "tail.opus", Format::OggOpus);
  {
    std::string bytes = fixtures::ReadBytes(tail);
    const std::size_t tags = bytes.find("OpusTags");
    const std::size_t page = bytes.rfind("OggS", tags);
    const loops::VorbisComment comment = loops::ParseVorbisComment(bytes.substr(tags + 8));
    ASSERT_FALSE(comment.tail.empty());
    const std::size_t at = bytes.find(comment.tail, tags + 8);
    bytes[at] = '\x01';
    MendOggPage(bytes, page);
    fixtures::WriteBytes(tail, bytes);
  }
  // A tag of 200,000 frames: refused before any library parses it.
  const fs::path huge = WriteLoop(folder / "huge.mp3", Format::Mp3);
  {
    std::vector<std::pair<std::string, std::string>> frames(200000, {"TXXX", "x"});
    fixtures::WriteBytes(huge, Id3Tag(frames) + fixtures::ReadBytes(huge));
  }
  const struct {
    fs::path path;
    TagsOutcome outcome;
    const char* reason;
  } cases[] = {
      {twoTagged, TagsOutcome::Kept, ""},
      {twoTitled, TagsOutcome::Skipped, "It has 2 ID3 chunks"},
      {noSize, TagsOutcome::Skipped, "Its ID3v2 frame \"TIT2\" gives no size."},
      {pastTag, TagsOutcome::Skipped, "Its ID3v2 frame \"TIT2\" runs past the tag's end."},
      {badComment, TagsOutcome::Skipped, "Its Vorbis comment's fields run past the comment."},
      {tail, TagsOutcome::Skipped, "Its Vorbis comment is followed by"},
      {huge, TagsOutcome::Skipped, "Its ID3v2 tag holds more than 10000 frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename());
    const Snapshot before = SnapshotOf(c.path);
    loops::LoopReading reading = ReadAs(c.path, 4);
    reading.listening = loops::Listening{};
    reading.listening->key = loops::Key{6, loops::Mode::Minor};
    const tags::Tagging tagging = tags::TagLoopFile(c.path, reading, {});
    EXPECT_EQ(tagging.outcome, c.outcome) << tagging.reason;
    EXPECT_TRUE(tagging.reason.starts_with(c.reason)) << tagging.reason;
    EXPECT_EQ(SnapshotOf(c.path), before);
  }
  // The second chunk's tempo and key were the file's own.
  const tags::Tagging kept = tags::TagLoopFile(twoTagged, ReadAs(twoTagged, 4), {});
  EXPECT_EQ(kept.existingTempo, "77");
}

// Nothing is written that was not heard or asked for: a WAV whose ID3 tempo is kept gets
// its key, and no acid chunk of 0 beats at 0 BPM for the root note.
TEST(Tagging, NoAcidChunkIsMadeForARootNoteAlone) {
  fixtures::Folder folder;
  const fs::path path = WriteLoop(folder / "loop.wav", Format::Wav);
  fixtures::SetTempoTag(path, "100");  // 3 beats in its 2 s
  loops::LoopReading reading = ReadAs(path, 4);
  reading.listening = loops::Listening{};
  reading.listening->key = loops::Key{9, loops::Mode::Minor};
  const tags::Tagging tagging = tags::TagLoopFile(path, reading, {});
  EXPECT_EQ(tagging.tempo, TagsOutcome::Kept);
  EXPECT_EQ(tagging.key, TagsOutcome::Written);
  EXPECT_EQ(tagging.outcome, TagsOutcome::Written);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  SF_LOOP_INFO loop{};
  EXPECT_NE(sf_command(file, SFC_GET_LOOP_INFO, &loop, sizeof loop), SF_TRUE);
  sf_close(file);
  EXPECT_EQ(fixtures::ReadBytes(path).find("acid"), std::string::npos);
  // And the next run finds both as they were left.
  const tags::Tagging again = tags::TagLoopFile(path, reading, {});
  EXPECT_EQ(again.tempo, TagsOutcome::Kept);
  EXPECT_EQ(again.key, TagsOutcome::Unchanged);
}

}  // namespace
