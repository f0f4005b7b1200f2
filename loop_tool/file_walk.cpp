// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/file_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "loop_tool/tool_options.h"
#include "loops/audio_formats.h"
#include "loops/file_bytes.h"
#include "tags/file_replacement.h"

namespace loop_tool {
namespace {

// Adds a slash only when the folder lacks one: "Drums" and "Drums/" with "kick.wav" both give
// "Drums/kick.wav".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A leading dot also matches "." and "..", so a listing never re-enters itself or its parent.
bool IsHidden(const std::string& name) {
  return name.starts_with('.');
}

WalkItem FolderError(const std::string& folder, int error) {
  return {WalkItem::Kind::Error, folder, loops::ErrnoSentence("The folder cannot be read", error)};
}

}  // namespace

FileWalk::FileWalk(std::vector<std::string> inputs, bool recursive, bool removeLeftovers,
                   const std::string& leaveOut)
    : inputs_(std::move(inputs)), recursive_(recursive), removeLeftovers_(removeLeftovers) {
  struct stat status {};
  // The folder is held by device and inode, so any spelling of its path inside an input matches
  // it; when stat fails, nothing is left out.
  if (!leaveOut.empty() && stat(leaveOut.c_str(), &status) == 0) {
    leftOut_ = std::pair{status.st_dev, status.st_ino};
  }
}

std::optional<WalkItem> FileWalk::Enter(const std::string& folder, const std::string& relative) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) {
    return FolderError(folder, errno);
  }
  Level level{folder, relative, {}, 0, 0};
  // Only readdir's own errno tells a failed listing from its end: a leftover's removal may
  // fail (a live run's copy, locked, or one renamed away) and leave errno set.
  while (true) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) {
      break;
    }
    std::string name = entry->d_name;
    if (!IsHidden(name)) {  // "." and ".." too
      level.names.push_back(std::move(name));
    } else if (removeLeftovers_ && tags::IsTemporaryName(name)) {
      tags::RemoveLeftover(Join(folder, name));
    }
  }
  // Taken before closedir, which may set errno itself.
  const int error = errno;
  closedir(listing);
  if (error != 0) {
    return FolderError(folder, error);
  }
  // std::string compares bytes, so "Zoom.wav" sorts before "amen.wav".
  std::sort(level.names.begin(), level.names.end());
  levels_.push_back(std::move(level));
  return std::nullopt;
}

std::optional<WalkItem> FileWalk::Next() {
  while (true) {
    if (!levels_.empty()) {
      Level& level = levels_.back();
      // A finished level is popped; its folder is moved out first because pop_back destroys it.
      // Two skipped subfolders give "2 folders in it were not read; -r reads them."
      if (level.next == level.names.size()) {
        const std::size_t left = level.foldersLeft;
        const std::string folder = std::move(level.folder);
        levels_.pop_back();
        if (left > 0) {
          return WalkItem{WalkItem::Kind::Notice, folder,
                          std::to_string(left) + (left == 1 ? " folder" : " folders") + " in it " +
                              (left == 1 ? "was" : "were") + " not read; -r reads them."};
        }
        continue;
      }
      // After Enter pushes a level, `level` and `name` may no longer be valid, so every branch
      // that enters ends in a return or continue before touching them again.
      const std::string& name = level.names[level.next++];
      const std::string path = Join(level.folder, name);
      struct stat status {};
      // lstat sees a link as a link, so the link branch below can decide whether to follow it.
      if (lstat(path.c_str(), &status) != 0) {
        // Gone since the listing, or unreadable: an audio file says so when read.
        if (loops::HasAudioExtension(name)) {
          return WalkItem{WalkItem::Kind::File, path, {}, level.relative};
        }
        continue;
      }
      if (S_ISDIR(status.st_mode)) {
        // An empty leftOut_ never equals a pair, so without a leaveOut folder every folder is
        // entered.
        if (leftOut_ == std::pair{status.st_dev, status.st_ino}) {
          continue;
        }
        if (!recursive_) {
          // Only counted here; the notice comes when this level runs out.
          ++level.foldersLeft;
        } else if (auto failed =
                       Enter(path, level.relative.empty() ? name : Join(level.relative, name))) {
          return failed;
        }
        continue;
      }
      if (S_ISLNK(status.st_mode)) {
        // A link to a file is read; a link to a folder is not followed.
        struct stat target {};
        // stat follows the link; a broken link fails here and falls through to the extension
        // check, so reading it reports the failure.
        if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
          if (recursive_) {
            return WalkItem{WalkItem::Kind::Notice, path, "A link to a folder, not followed."};
          }
          continue;
        }
      }
      if (loops::HasAudioExtension(name)) {
        return WalkItem{WalkItem::Kind::File, path, {}, level.relative};
      }
      continue;
    }
    // Inputs are taken only when the stack is empty, so each input folder is walked to its end
    // before the next input starts.
    if (nextInput_ == inputs_.size()) {
      return std::nullopt;
    }
    const std::string& input = inputs_[nextInput_++];
    struct stat status {};
    // Standard input is never stat'd; anything that is not a folder, or cannot be stat'd, is
    // handed on as a file.
    if (input != kStandardInput && stat(input.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      if (auto failed = Enter(input, {})) {
        return failed;
      }
      continue;
    }
    // Named on the command line: read whatever it is, and say why when it cannot be.
    return WalkItem{WalkItem::Kind::File, input, {}};
  }
}

}  // namespace loop_tool
