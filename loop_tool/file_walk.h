// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files a run of the tool reads, in order, one at a time: each input as given; for a
// folder, its audio files sorted by name (by their bytes), and with `recursive` its
// folders in the same order, in place. Hidden names (a leading ".": macOS "._" companions,
// .DS_Store, temporary files) are left out of a walk; an input is read as given, hidden or
// not. Links to folders are never followed inside a folder, so a link that loops cannot
// loop the walk. Memory holds the names of one folder per level, not the run's.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loop_tool {

struct WalkItem {
  enum class Kind {
    File,    // to read
    Error,   // a folder that cannot be listed; `text` says why
    Notice,  // something the user should know of the walk, not an error; `text` says it
  };
  Kind kind = Kind::File;
  std::string path;
  std::string text;
  // A file's folder within the input folder it was found in ("Breaks/Old"; empty for a
  // file named as an input or at an input folder's top).
  std::string relative = {};
};

class FileWalk {
 public:
  // `removeLeftovers`: the temporary files of killed tagging runs met in a folder are
  // removed (loop_tool/file_replacement.h). `leaveOut`: a folder never entered within an
  // input folder (where a run puts its copies, lest it read them as it makes them).
  FileWalk(std::vector<std::string> inputs, bool recursive, bool removeLeftovers = false,
           const std::string& leaveOut = {});

  // The next item, nothing when the walk is over:
  //   a folder's subfolders left unread without `recursive`, after its files:
  //     {Notice, "Drums", "2 folders in it were not read; -r reads them."}
  //   a link to a folder met with `recursive`: {Notice, "Drums/old", "A link to a folder, not
  //   followed."}
  std::optional<WalkItem> Next();

 private:
  struct Level {
    std::string folder;
    std::string relative;  // within the input folder
    std::vector<std::string> names;
    std::size_t next = 0;
    std::size_t foldersLeft = 0;  // subfolders not entered
  };
  // Lists a folder onto the stack; an error item when it cannot be read.
  std::optional<WalkItem> Enter(const std::string& folder, const std::string& relative);

  std::vector<std::string> inputs_;
  std::size_t nextInput_ = 0;
  bool recursive_;
  bool removeLeftovers_;
  std::optional<std::pair<dev_t, ino_t>> leftOut_;
  std::vector<Level> levels_;
};

}  // namespace loop_tool
