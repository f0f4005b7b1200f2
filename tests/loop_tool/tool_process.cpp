// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/loop_tool/tool_process.h"

#include <fcntl.h>
#include <spawn.h>

#include <cstdlib>

// The child gets the test's own environment through this.
extern char** environ;

namespace tool_process {

namespace fs = std::filesystem;

pid_t Start(const std::vector<std::string>& arguments, const std::string& records,
            const std::string& errors) {
  // posix_spawn does not search PATH, so argv[0] must be the program's full path.
  std::vector<std::string> command = {TREMLET_LOOP};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (const std::string& argument : command) {
    // The pointers stay valid while `command` lives, which covers the spawn.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are opened in the child, truncating the files, before the program starts.
  posix_spawn_file_actions_addopen(&actions, 1, records.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // If the spawn fails, pid stays -1, and the callers check for a positive id.
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool WritingAFile(const fs::path& folder) {
  std::error_code error;
  // The error_code overloads end the walk quietly if the folder changes or vanishes under a
  // running tool, instead of throwing.
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().ends_with(".tremlet-tmp")) {
      return true;
    }
  }
  return false;
}

bool InOwnFileSystem(const std::string& tmpfsOptions, const fs::path& source, const fs::path& out,
                     const std::string& script) {
  // This probes whether an unprivileged user and mount namespace can be made at all; the caller
  // skips its test where it cannot.
  if (std::system("unshare -rm true 2>/dev/null") != 0) {
    return false;
  }
  const fs::path mount = out.parent_path() / "mnt";
  fs::create_directories(mount);
  // With sh -e, the first failing step stops the script; "$MNT"/. copies hidden files too, so any
  // .tremlet-tmp left behind reaches `out`.
  const std::string command = "unshare -rm sh -ec 'MNT=" + mount.string() + "; mount -t tmpfs -o " +
                              tmpfsOptions + " tmpfs \"$MNT\"; cp " + source.string() +
                              "/* \"$MNT\"/; " + script + "; cp -a \"$MNT\"/. " + out.string() +
                              "/'";
  fs::create_directories(out);
  return std::system(command.c_str()) == 0;
}

}  // namespace tool_process
