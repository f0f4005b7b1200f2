// SPDX-License-Identifier: GPL-3.0-or-later
// The real tremlet-loop tagging a library, killed at instants across a run, and on file
// systems that are full or read-only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "loops/loop_reading.h"
#include "tests/loop_tool/tool_process.h"
#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;

// A small library as people have them: every taggable format, some already tagged.
std::map<std::string, std::string> MakeLibrary(const fs::path& folder, int loops) {
  const std::pair<Format, const char*> formats[] = {{Format::Wav, "wav"},
                                                    {Format::Flac, "flac"},
                                                    {Format::Mp3, "mp3"},
                                                    {Format::OggVorbis, "ogg"},
                                                    {Format::Aiff, "aiff"}};
  std::map<std::string, std::string> library;
  for (int i = 0; i < loops; ++i) {
    const auto& [format, extension] = formats[static_cast<std::size_t>(i) % std::size(formats)];
    const fs::path path = folder / ("loop" + std::to_string(i) + "." + extension);
    fixtures::WriteLoop(path, format, {.tempo = 120, .beats = 4});
    if (i % 2 == 0) {
      fixtures::AddUserTags(path, format);
    }
    library[path.filename()] = fixtures::ReadBytes(path);
  }
  return library;
}

void Restore(const fs::path& folder, const std::map<std::string, std::string>& library) {
  fs::remove_all(folder);
  fs::create_directory(folder);
  for (const auto& [name, bytes] : library) {
    fixtures::WriteBytes(folder / name, bytes);
  }
}

// A tagging run over the folder, its records (JSON) into `records`.
pid_t StartTagging(const fs::path& folder, const std::string& records = "/dev/null") {
  return tool_process::Start(
      {"--write-tags", "--quiet", "--json", "--beats=4", "--jobs=2", folder.string()}, records);
}

// Each file as it was, or tagged with the very same audio; the leftovers counted.
struct Check {
  int old = 0;
  int tagged = 0;
  int leftovers = 0;
};

Check CheckLibrary(const fs::path& folder, const std::map<std::string, std::string>& library,
                   const fs::path& scratch) {
  Check check;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.starts_with('.') && name.ends_with(".tremlet-tmp")) {
      ++check.leftovers;
      continue;
    }
    SCOPED_TRACE(name);
    const auto original = library.find(name);
    if (original == library.end()) {
      ADD_FAILURE() << "a file no one made";
      continue;
    }
    const std::string bytes = fixtures::ReadBytes(entry.path());
    if (bytes == original->second) {
      ++check.old;
      continue;
    }
    const loops::LoopResult now =
        loops::ReadLoopFile(entry.path(), {.beats = std::nullopt, .range = {}, .listen = false});
    if (!now.reading) {
      ADD_FAILURE() << now.error;
      continue;
    }
    EXPECT_EQ(now.reading->beats, 4);
    EXPECT_TRUE(now.reading->beatsFrom == loops::BeatsSource::Tag ||
                now.reading->beatsFrom == loops::BeatsSource::LoopInfo);
    fixtures::WriteBytes(scratch / name, original->second);
    const loops::LoopResult before =
        loops::ReadLoopFile(scratch / name, {.beats = std::nullopt, .range = {}, .listen = false});
    EXPECT_EQ(now.reading->frames, before.reading->frames);
    ++check.tagged;
  }
  EXPECT_EQ(check.old + check.tagged, static_cast<int>(library.size()));
  return check;
}

TEST(TaggingRun, KilledAtAnyInstantEveryFileIsWhollyOldOrWhollyNew) {
  fixtures::Folder work;
  const fs::path source = work / "source";
  const fs::path library = work / "library";
  const fs::path scratch = work / "scratch";
  fs::create_directory(source);
  fs::create_directory(scratch);
  const std::map<std::string, std::string> files = MakeLibrary(source, 40);

  // The kills fall across a whole run's length, as this machine takes it.
  Restore(library, files);
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(StartTagging(library), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - start;
  constexpr int kKills = 16;
  int leftovers = 0;
  int partly = 0;
  for (int run = 0; run < kKills; ++run) {
    Restore(library, files);
    const pid_t tool = StartTagging(library);
    ASSERT_GT(tool, 0);
    std::this_thread::sleep_for(whole * (2 * run + 1) / (2 * kKills));
    // Every fourth kill waits on from there for a file being written: a copy lives a few
    // milliseconds a file, which kills at set instants may all miss on a loaded machine.
    bool ended = false;
    while (run % 4 == 3 && !tool_process::WritingAFile(library) && !ended) {
      ended = waitpid(tool, &status, WNOHANG) == tool;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!ended) {
      kill(tool, SIGKILL);
      waitpid(tool, &status, 0);
    }
    const Check check = CheckLibrary(library, files, scratch);
    leftovers += check.leftovers;
    partly += check.old > 0 && check.tagged > 0 ? 1 : 0;
  }
  // The kills fell mid-run, some with a file half-copied.
  EXPECT_GT(partly, 0);
  EXPECT_GT(leftovers, 0);

  // A whole run after a killed one tags the rest and removes the leftover.
  waitpid(StartTagging(library), &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Check done = CheckLibrary(library, files, scratch);
  EXPECT_EQ(done.tagged, static_cast<int>(files.size()));
  EXPECT_EQ(done.leftovers, 0);
}

// Interrupted from the keyboard or told to end, a run removes the copy it was writing and
// says so in its status, as a shell reports a signal.
TEST(TaggingRun, InterruptedItLeavesNoCopyBehind) {
  fixtures::Folder work;
  const fs::path source = work / "source";
  const fs::path library = work / "library";
  const fs::path scratch = work / "scratch";
  fs::create_directory(source);
  fs::create_directory(scratch);
  const std::map<std::string, std::string> files = MakeLibrary(source, 40);
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    Restore(library, files);
    const pid_t tool = StartTagging(library);
    ASSERT_GT(tool, 0);
    int ended = 0;
    bool gone = false;
    while (!tool_process::WritingAFile(library) && !gone) {
      gone = waitpid(tool, &ended, WNOHANG) == tool;
    }
    if (gone) {
      GTEST_SKIP() << "the run ended before a copy was seen";
    }
    kill(tool, signal);
    waitpid(tool, &ended, 0);
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == status) << ended;
    EXPECT_EQ(CheckLibrary(library, files, scratch).leftovers, 0);
  }
}

// Two runs over one folder at once: both end, every file whole and tagged, each written by
// one run alone; the other finds it tagged, or being written and leaves it.
TEST(TaggingRun, TwoRunsAtOnceWriteEachFileOnce) {
  fixtures::Folder work;
  const fs::path library = work / "library";
  const fs::path scratch = work / "scratch";
  fs::create_directory(library);
  fs::create_directory(scratch);
  const std::map<std::string, std::string> files = MakeLibrary(library, 30);
  const pid_t first = StartTagging(library, (work / "first").string());
  const pid_t second = StartTagging(library, (work / "second").string());
  for (const auto& [run, records] : {std::pair{first, "first"}, std::pair{second, "second"}}) {
    int status = 0;
    waitpid(run, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << "\n"
        << fixtures::ReadBytes(work / records);
  }
  const Check check = CheckLibrary(library, files, scratch);
  EXPECT_EQ(check.tagged, static_cast<int>(files.size()));
  EXPECT_EQ(check.leftovers, 0);
  std::map<std::string, int> written;
  for (const char* run : {"first", "second"}) {
    std::istringstream records(fixtures::ReadBytes(work / run));
    for (std::string line; std::getline(records, line);) {
      const std::size_t name = line.find("loop");
      if (line.find(R"("tags":"written")") != std::string::npos) {
        ++written[line.substr(name, line.find('"', name) - name)];
      }
    }
  }
  EXPECT_EQ(written.size(), files.size());
  for (const auto& [name, times] : written) {
    EXPECT_EQ(times, 1) << name;
  }
}

TEST(TaggingRun, AFullFileSystemLeavesTheFilesThatDoNotFit) {
  fixtures::Folder work;
  const fs::path source = work / "source";
  fs::create_directory(source);
  // One large loop, whose copy will not fit, and small ones whose copies will.
  fixtures::WriteLoop(source / "big.wav", Format::Wav, {.tempo = 120, .beats = 4 * 16});
  fixtures::AddUserTags(source / "big.wav", Format::Wav);
  for (int i = 0; i < 3; ++i) {
    fixtures::WriteLoop(source / ("small" + std::to_string(i) + ".flac"), Format::Flac,
                        {.tempo = 120, .beats = 4});
  }
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(source)) {
    total += fs::file_size(entry.path());
  }
  const std::string size = std::to_string(total / 1024 + 256) + "k";
  if (!tool_process::InOwnFileSystem(
          "size=" + size, source, work / "out",
          std::string(TREMLET_LOOP) +
              " --write-tags --csv --range=100-200 \"$MNT\" > \"$MNT/records\" 2>&1 "
              "|| echo $? > \"$MNT/status\"")) {
    GTEST_SKIP() << "no user namespace to mount a small file system in";
  }
  const fs::path out = work / "out";
  EXPECT_EQ(fixtures::ReadBytes(out / "status"), "1\n");
  const std::string records = fixtures::ReadBytes(out / "records");
  EXPECT_NE(records.find("The copy cannot be written: No space left on device."), std::string::npos)
      << records;
  EXPECT_TRUE(fixtures::ReadBytes(out / "big.wav") == fixtures::ReadBytes(source / "big.wav"));
  EXPECT_NE(records.find("tempo: 3 written, 0 unchanged, 0 kept, 0 skipped, 1 failed"),
            std::string::npos)
      << records;
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tremlet-tmp"));
  }
}

TEST(TaggingRun, AReadOnlyFileSystemIsReportedAndLeftAlone) {
  fixtures::Folder work;
  const fs::path source = work / "source";
  fs::create_directory(source);
  fixtures::WriteLoop(source / "a.wav", Format::Wav, {.tempo = 120, .beats = 4});
  fixtures::WriteLoop(source / "b.mp3", Format::Mp3, {.tempo = 120, .beats = 4});
  const fs::path out = work / "out";
  // The records go to a file system that takes them: the folder above the mount.
  if (!tool_process::InOwnFileSystem("size=16m", source, out,
                                     "mount -o remount,ro \"$MNT\"; " + std::string(TREMLET_LOOP) +
                                         " --write-tags --json --range=100-200 \"$MNT\" > " +
                                         (work / "records").string() + " 2>&1 || echo $? > " +
                                         (work / "status").string())) {
    GTEST_SKIP() << "no user namespace to mount a read-only file system in";
  }
  EXPECT_EQ(fixtures::ReadBytes(work / "status"), "1\n");
  const std::string records = fixtures::ReadBytes(work / "records");
  EXPECT_NE(records.find("\"tags_reason\":\"It may not be written: Read-only file system.\""),
            std::string::npos)
      << records;
  EXPECT_NE(records.find("tempo: 0 written, 0 unchanged, 0 kept, 0 skipped, 2 failed"),
            std::string::npos);
  EXPECT_TRUE(fixtures::ReadBytes(out / "a.wav") == fixtures::ReadBytes(source / "a.wav"));
  EXPECT_TRUE(fixtures::ReadBytes(out / "b.mp3") == fixtures::ReadBytes(source / "b.mp3"));
}

}  // namespace
