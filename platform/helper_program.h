// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running a helper program that is installed with this one, for work the windows want
// kept out of their own process: a helper that crashes or hangs cannot take a window down,
// and what it links is never loaded into it.

#include <chrono>
#include <string>
#include <vector>

namespace platform {

struct HelperRun {
  enum class Ending {
    Exited,    // `status` is its exit status
    Missing,   // there is no such program to run
    Crashed,   // ended by a signal
    TimedOut,  // still running when the time was up; it has been killed
  };
  Ending ending = Ending::Missing;
  int status = 0;
  std::string output;  // its standard output, whatever the ending
};

// The path of a program named `name` in the folder this executable lies in.
std::string ProgramBesideThisOne(const std::string& name);

// Runs `program` with `arguments`, its standard input empty and its standard error
// discarded, and waits for it at most `timeout`.
HelperRun RunHelperProgram(const std::string& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds timeout);

}  // namespace platform
