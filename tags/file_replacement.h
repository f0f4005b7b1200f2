// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file's new version, written beside it under a hidden temporary name and put in its
// place by one rename, then the folder flushed: killed at any instant, the folder holds the
// old file or the new one, and at most a temporary file, which the next run over the folder
// removes. The new version gets the old one's permissions, owner and extended attributes.
// Never throws; failures come back as sentences.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace tags {

inline constexpr std::string_view kTemporarySuffix = ".tremlet-tmp";

// From now on, SIGINT, SIGTERM and SIGHUP remove the temporary copies being written, then
// end the process with 128 + the signal's number (130, 143, 129), as a shell reports it.
void RemoveCopiesOnInterrupt();

// Whether a name is one of our temporary files: ".Kick.wav.Xa81Qz.tremlet-tmp".
bool IsTemporaryName(std::string_view name);

// Removes a temporary file that no run is writing any more (its writer holds a lock on it
// while it lives); whether it was removed.
bool RemoveLeftover(const std::string& path);

// The file to replace, open for reading: for a symbolic link, its target.
class Original {
 public:
  Original() = default;
  Original(const Original&) = delete;
  Original& operator=(const Original&) = delete;
  ~Original();

  // Opens `named`; empty, or why it cannot be.
  std::string Open(const std::string& named);
  // Keeps other runs from writing it while this one does (a lock on the file they too take
  // first); empty, or why this run leaves it alone: another run holds it, or has put a new
  // file in its place since it was opened.
  std::string Lock();
  // Why the file may not be replaced, or empty: other hard links (a rename would split
  // them), no permission to write it or its folder, a read-only file system.
  std::string CannotReplace() const;
  // Whether the file is still the one opened, unchanged: same inode under the same name,
  // same size, modification and change times.
  bool Unchanged() const;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  const struct stat& status() const { return status_; }

 private:
  std::string path_;
  int fd_ = -1;
  struct stat status_ {};
};

// Whether the new version took the original's place, and what went wrong: why it did not,
// or, placed, what failed after (the folder's flush), which leaves it in place.
struct Placed {
  bool placed = false;
  std::string problem;
};

// The new version until it replaces the original; removed when it does not.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();

  // Creates the empty temporary file in the original's folder.
  std::string Create(const Original& original);
  // The same for a new file to be named `target` (a conformed copy).
  std::string CreateBeside(const std::string& target);
  // Gives it the original's permissions, owner and extended attributes, and flushes it
  // to the disk.
  std::string Finish(const Original& original);
  // Renames it over the original, if that is still unchanged, and flushes the folder with
  // `flushFolder` (fsync; a test's stand-in may fail).
  Placed Replace(const Original& original, int (*flushFolder)(int fd) = fsync);
  // For a new file: gives it the permissions of the user's new files and flushes it to the
  // disk; then gives it the name `target` in one rename, over a file of that name only
  // where `replace`, and flushes the folder.
  std::string FinishNew();
  Placed PlaceAs(const std::string& target, bool replace, int (*flushFolder)(int fd) = fsync);

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
  int slot_ = -1;  // where an interrupting signal's handler finds it
  bool placed_ = false;
};

}  // namespace tags
