// SPDX-License-Identifier: GPL-3.0-or-later
// The real tremlet-loop making copies of a library at a song's tempo, killed at instants
// across a run, interrupted, and with no room for a copy: no partial copy ever stands under
// a copy's name, and the sources stay as they were.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "loops/loop_reading.h"
#include "tests/loop_tool/tool_process.h"
#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;

constexpr int kLoops = 12;
// 4 beats at 120 BPM to 174: two bars, 8 beats, stretched least.
constexpr double kTo = 174;
constexpr double kBeatsOut = 8;

std::map<std::string, std::string> MakeLibrary(const fs::path& folder) {
  fs::create_directories(folder);
  std::map<std::string, std::string> library;
  for (int i = 0; i < kLoops; ++i) {
    const bool flac = i % 2 == 1;
    const fs::path path = folder / ("loop" + std::to_string(i) + (flac ? ".flac" : ".wav"));
    fixtures::WriteLoop(path, flac ? Format::Flac : Format::Wav, {.tempo = 120, .beats = 4});
    library[path.filename()] = fixtures::ReadBytes(path);
  }
  return library;
}

pid_t StartConforming(const fs::path& library, const fs::path& copies,
                      const std::string& errors = "/dev/null") {
  // Without listening and on tape: a copy is written as a stretched one is, and a run
  // lasts less.
  return tool_process::Start({"--to", "174", "--tape", "--fast", "-o", copies.string(), "--beats=4",
                              "--jobs=2", "-q", "--json", library.string()},
                             "/dev/null", errors);
}

struct Check {
  int made = 0;
  int leftovers = 0;
};

// Every copy under a copy's name whole: its frames, its count and tempo read back; the
// sources as they were.
Check CheckCopies(const fs::path& library, const std::map<std::string, std::string>& sources,
                  const fs::path& copies) {
  for (const auto& [name, bytes] : sources) {
    EXPECT_TRUE(fixtures::ReadBytes(library / name) == bytes) << name;
  }
  Check check;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(copies, error)) {
    const std::string name = entry.path().filename();
    if (name.starts_with('.') && name.ends_with(".tremlet-tmp")) {
      ++check.leftovers;
      continue;
    }
    SCOPED_TRACE(name);
    const loops::LoopResult copy =
        loops::ReadLoopFile(entry.path(), {.beats = std::nullopt, .range = {}, .listen = false});
    if (!copy.reading) {
      ADD_FAILURE() << copy.error;
      continue;
    }
    EXPECT_EQ(copy.reading->frames, std::llround(kBeatsOut * 60 * 44100 / kTo));
    EXPECT_EQ(copy.reading->beats, kBeatsOut);
    EXPECT_EQ(copy.reading->beatsFrom, loops::BeatsSource::LoopInfo);
    ++check.made;
  }
  return check;
}

TEST(ConformRun, KilledAtAnyInstantNoPartialCopyHasACopysName) {
  fixtures::Folder work;
  const fs::path library = work / "library";
  const fs::path copies = work / "copies";
  const std::map<std::string, std::string> sources = MakeLibrary(library);

  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(StartConforming(library, copies), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(CheckCopies(library, sources, copies).made, kLoops);

  constexpr int kKills = 8;
  int partly = 0;
  int leftovers = 0;
  for (int run = 0; run < kKills; ++run) {
    fs::remove_all(copies);
    const pid_t tool = StartConforming(library, copies);
    ASSERT_GT(tool, 0);
    std::this_thread::sleep_for(whole * (2 * run + 1) / (2 * kKills));
    // Every other kill waits on for a copy being written: it lives a moment a copy.
    bool ended = false;
    while (run % 2 == 1 && !tool_process::WritingAFile(copies) && !ended) {
      ended = waitpid(tool, &status, WNOHANG) == tool;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!ended) {
      kill(tool, SIGKILL);
      waitpid(tool, &status, 0);
    }
    const Check check = CheckCopies(library, sources, copies);
    partly += check.made > 0 && check.made < kLoops ? 1 : 0;
    leftovers += check.leftovers;
  }
  EXPECT_GT(partly, 0);
  EXPECT_GT(leftovers, 0);

  // A whole run after a killed one makes the rest and removes what the killed one left.
  waitpid(StartConforming(library, copies), &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Check done = CheckCopies(library, sources, copies);
  EXPECT_EQ(done.made, kLoops);
  EXPECT_EQ(done.leftovers, 0);
}

TEST(ConformRun, InterruptedItLeavesNoPartialCopy) {
  fixtures::Folder work;
  const fs::path library = work / "library";
  const std::map<std::string, std::string> sources = MakeLibrary(library);
  for (const auto& [signal, expected] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    const fs::path copies = work / ("copies" + std::to_string(signal));
    const pid_t tool = StartConforming(library, copies);
    ASSERT_GT(tool, 0);
    int status = 0;
    bool gone = false;
    while (!tool_process::WritingAFile(copies) && !gone) {
      gone = waitpid(tool, &status, WNOHANG) == tool;
    }
    if (gone) {
      GTEST_SKIP() << "the run ended before a copy was seen";
    }
    kill(tool, signal);
    waitpid(tool, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected) << status;
    EXPECT_EQ(CheckCopies(library, sources, copies).leftovers, 0);
  }
}

TEST(ConformRun, ACopyThatDoesNotFitFailsAndLeavesNothing) {
  fixtures::Folder work;
  const fs::path source = work / "source";
  fs::create_directories(source);
  // A small loop whose copy fits, and a long one whose copy does not.
  fixtures::WriteLoop(source / "small-4.wav", Format::Wav, {.tempo = 120, .beats = 4});
  fixtures::WriteLoop(source / "long-64.flac", Format::Flac, {.tempo = 120, .beats = 64});
  const std::uintmax_t room =
      fs::file_size(source / "small-4.wav") + fs::file_size(source / "long-64.flac") + 1024 * 1024;
  const fs::path out = work / "out";
  if (!tool_process::InOwnFileSystem(
          "size=" + std::to_string(room / 1024) + "k", source, out,
          "for count in 4 64; do " + std::string(TREMLET_LOOP) +
              " --to=174 --tape -o \"$MNT/copies\" --beats=$count --json " + source.string() +
              "/*-$count.* >> \"$MNT/records\" 2>&1 || echo $? >> \"$MNT/status\"; done")) {
    GTEST_SKIP() << "no user namespace to mount a small file system in";
  }
  EXPECT_EQ(fixtures::ReadBytes(out / "status"), "1\n");
  const std::string records = fixtures::ReadBytes(out / "records");
  EXPECT_NE(records.find("The copy cannot be written: No space left on device."), std::string::npos)
      << records;
  EXPECT_NE(records.find("1 made, 0 skipped, 0 failed"), std::string::npos) << records;
  EXPECT_NE(records.find("0 made, 0 skipped, 1 failed"), std::string::npos) << records;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out / "copies")) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"small-4 174 BPM.wav"});
}

}  // namespace
