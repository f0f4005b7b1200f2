// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real tremlet-loop as a process of its own, for the tests that kill it mid-run or run
// it on file systems made for the test.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tool_process {

// Starts tremlet-loop with `arguments`, its standard output into the file `records` and its
// standard error into `errors`; its process id.
pid_t Start(const std::vector<std::string>& arguments, const std::string& records = "/dev/null",
            const std::string& errors = "/dev/null");

// Whether a run has a temporary file in the folder, or in a folder within it, now.
bool WritingAFile(const std::filesystem::path& folder);

// A file system of our own, in a user and mount namespace: no root needed, nothing of the
// machine's touched. The shell script runs in it with $MNT mounted (tmpfs with
// `tmpfsOptions`) and the files of `source` copied in; then $MNT is copied out to `out`.
// False where no such namespace may be made.
bool InOwnFileSystem(const std::string& tmpfsOptions, const std::filesystem::path& source,
                     const std::filesystem::path& out, const std::string& script);

}  // namespace tool_process
