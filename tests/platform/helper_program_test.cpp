// SPDX-License-Identifier: GPL-3.0-or-later
// A helper program's output and how it ended, whatever it does.

#include "platform/helper_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using Ending = platform::HelperRun::Ending;
using namespace std::chrono_literals;

TEST(HelperProgram, TellsHowItEndedAndKeepsWhatItWrote) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("helper-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Writes a shell script with the given body beside the others, makes it executable by its owner,
  // and returns its path.
  const auto script = [&](const std::string& name, const std::string& body) {
    const auto path = folder / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  };
  // The echo case prints each argument followed by '|', so a|-|| shows the arguments passed
  // unsplit, empty ones included, and that stderr is left out of output.
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    Ending ending;
    int status;
    std::string output;
  } cases[] = {
      {script("echo", "printf '%s|' \"$@\"; echo oops >&2"),
       {"a b", "-", ""},
       Ending::Exited,
       0,
       "a b|-||"},
      {script("fail", "echo half; exit 3"), {}, Ending::Exited, 3, "half\n"},
      {script("stdin", "cat; echo done"), {}, Ending::Exited, 0, "done\n"},  // nothing to read
      {script("crash", "echo before; kill -SEGV $$"), {}, Ending::Crashed, 11, "before\n"},
      {script("hang", "echo started; exec sleep 30"), {}, Ending::TimedOut, 0, "started\n"},
      // Output closed, but the program goes on.
      {script("lingers", "exec >&-; exec sleep 30"), {}, Ending::TimedOut, 0, ""},
      {(folder / "missing").string(), {}, Ending::Missing, 0, ""},
      {folder.string(), {}, Ending::Missing, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const auto start = std::chrono::steady_clock::now();
    // Each run gets 500 ms; the 5 s bound shows that the sleeping scripts are not waited out.
    const platform::HelperRun run = platform::RunHelperProgram(c.program, c.arguments, 500ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(run.ending, c.ending);
    // A timed-out run's status is not checked.
    if (c.ending != Ending::TimedOut) {
      EXPECT_EQ(run.status, c.status);
    }
    // Output written before a crash or a timeout is kept; the lingers case closes its output and
    // still times out, so a closed output does not end the wait.
    EXPECT_EQ(run.output, c.output);
  }
  std::filesystem::remove_all(folder);
}

TEST(HelperProgram, ProgramsBesideThisOneAreInItsFolder) {
  // The program named must sit in the same folder as the running test binary, platform_tests.
  const std::string path = platform::ProgramBesideThisOne("tremlet-loop");
  EXPECT_EQ(std::filesystem::path(path).filename(), "tremlet-loop");
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(path).parent_path() / "platform_tests"));
}

}  // namespace
