// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/file_walk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using loop_tool::WalkItem;

// Each item as "kind path: text", the path relative to the folder.
std::vector<std::string> Walk(const fixtures::Folder& folder, std::vector<std::string> inputs,
                              bool recursive, bool removeLeftovers = false) {
  // The walk is pulled until Next returns an empty value, so the items keep exactly the order the
  // walk gives them.
  loop_tool::FileWalk walk(std::move(inputs), recursive, removeLeftovers);
  std::vector<std::string> items;
  // The root ends in a slash, so the folder's own path does not match it and a notice about the
  // folder itself keeps its full path, as the first test expects.
  const std::string root = folder.path().string() + "/";
  while (const auto item = walk.Next()) {
    std::string path = item->path;
    if (path.starts_with(root)) {
      path.erase(0, root.size());
    }
    // Any kind other than File or Error is printed as a notice.
    const char* kind = item->kind == WalkItem::Kind::File    ? "file "
                       : item->kind == WalkItem::Kind::Error ? "error "
                                                             : "notice ";
    // Empty text adds nothing, so a plain file reads as "file a.wav".
    items.push_back(kind + path + (item->text.empty() ? "" : ": " + item->text));
  }
  return items;
}

// A library as a Mac leaves it: companions and hidden folders beside the loops.
class MacLibrary : public testing::Test {
 protected:
  void SetUp() override {
    // Companion "._" files, a .DS_Store, a text file and a hidden folder sit beside the audio, at
    // the top and inside a subfolder.
    for (const char* name : {"a.wav", "._a.wav", ".DS_Store", "b.flac", "notes.txt", "kit/k.wav",
                             "kit/._k.wav", ".hidden/h.wav", "more/m.caf"}) {
      fs::create_directories((folder / name).parent_path());
      fixtures::WriteBytes(folder / name, "x");
    }
    // A link to a folder, for the recursive walk to meet and not follow.
    fs::create_directory_symlink(folder / "kit", folder / "kit-link");
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  fixtures::Folder folder;
};

TEST_F(MacLibrary, HiddenNamesAreLeftOutAndUnreadFoldersAreSaid) {
  // Without recursion only the visible audio at the top comes out; the text file and every
  // dot-name are passed over, and the unread folders are summed in one notice on the folder
  // itself.
  EXPECT_EQ(Walk(folder, {folder.path().string()}, false),
            (std::vector<std::string>{"file a.wav", "file b.flac",
                                      "notice " + folder.path().string() +
                                          ": 2 folders in it were not read; -r reads them."}));
  // Recursive, the walk goes in name order; "kit/._k.wav" and the hidden folder are left out, and
  // kit-link is reported, not followed, so "kit/k.wav" appears once.
  EXPECT_EQ(Walk(folder, {folder.path().string()}, true),
            (std::vector<std::string>{"file a.wav", "file b.flac", "file kit/k.wav",
                                      "notice kit-link: A link to a folder, not followed.",
                                      "file more/m.caf"}));
}

TEST_F(MacLibrary, WhatIsNamedIsReadEvenWhenHidden) {
  // Each input named outright is taken even when hidden or not audio, and "-" passes through as a
  // file item.
  EXPECT_EQ(
      Walk(folder, {Path("._a.wav"), Path(".hidden"), Path("notes.txt"), "-"}, false),
      (std::vector<std::string>{"file ._a.wav", "file .hidden/h.wav", "file notes.txt", "file -"}));
  // A named folder is still read without recursion; kit holds no folder, so no notice follows.
  EXPECT_EQ(Walk(folder, {Path("kit")}, false), (std::vector<std::string>{"file kit/k.wav"}));
}

// A killed run's copy goes; a live run's copy, locked, stays, and the folder is read whole
// whichever it meets.
TEST(FileWalk, LeftoversGoAndCopiesBeingWrittenStay) {
  fixtures::Folder folder;
  for (const char* name :
       {"a.wav", ".a.wav.killed01.tremlet-tmp", ".b.wav.writing1.tremlet-tmp", "b.wav", "c.wav"}) {
    fixtures::WriteBytes(folder / name, "x");
  }
  // An exclusive lock held on this copy stands for a run still writing it.
  const int writer = open((folder / ".b.wav.writing1.tremlet-tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  // The leftovers never appear as items in either case; only the three loops do.
  EXPECT_EQ(Walk(folder, {folder.path().string()}, false, true),
            (std::vector<std::string>{"file a.wav", "file b.wav", "file c.wav"}));
  // The unlocked leftover was removed during the walk.
  EXPECT_FALSE(fs::exists(folder / ".a.wav.killed01.tremlet-tmp"));
  // The locked copy is left in place.
  EXPECT_TRUE(fs::exists(folder / ".b.wav.writing1.tremlet-tmp"));
  close(writer);
}

}  // namespace
