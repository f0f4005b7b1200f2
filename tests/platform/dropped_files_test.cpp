// SPDX-License-Identifier: GPL-3.0-or-later
// What a drag's URI list hands a window, and how the window asks for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell.h"

namespace {

// Only file URIs for this machine give paths: an empty authority, localhost, or no authority at
// all. Escapes decode to raw bytes, so %E9%20 gives byte 0xE9 and a space, while a % without two
// hex digits after it stays as written.
TEST(LocalFilesFromUriList, TakesLocalFileUrisAsTheirBytes) {
  const struct {
    std::string uriList;
    std::vector<std::string> files;
    const char* why;
  } cases[] = {
      {"file:///home/me/a.wav\r\n", {"/home/me/a.wav"}, "the usual form"},
      {"file:///a.wav\r\nfile:///b.flac\r\n", {"/a.wav", "/b.flac"}, "every file, in order"},
      {"file:///a.wav\nfile:///b.flac", {"/a.wav", "/b.flac"}, "bare LF, no last break"},
      {"file://localhost/a.wav\r\n", {"/a.wav"}, "this machine by name"},
      {"file:/a.wav\r\n", {"/a.wav"}, "no authority at all"},
      {"file://otherhost/a.wav\r\n", {}, "another machine's file"},
      {"file://localhost\r\n", {}, "an authority without a path"},
      {"https://example.org/a.wav\r\n", {}, "another scheme"},
      {"# a comment\r\nfile:///a.wav\r\n", {"/a.wav"}, "comments are skipped"},
      {"file:///caf%E9%20loop.wav\r\n", {"/caf\xE9 loop.wav"}, "escapes to raw bytes"},
      {"file:///100%.wav\r\nfile:///%4.wav\r\n", {"/100%.wav", "/%4.wav"}, "a bare % stays"},
      {"file:///a%2Fb.wav\r\n", {"/a/b.wav"}, "an escaped slash is a slash"},
      {"\r\n\r\n", {}, "blank lines"},
      {"", {}, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Comparing whole vectors checks order as well as content, and that nothing extra is returned.
    EXPECT_EQ(platform::LocalFilesFromUriList(c.uriList), c.files);
  }
}

TEST(DragQueryFileA, CountsCopiesAndCutsAsTheWindowsExpect) {
  // A drop holding two paths; its files are read back below to get each path's full length.
  HDROP__ drop{{"/loops/a.wav", "/b"}};
  // An index of 0xFFFFFFFF asks for the number of files rather than a name.
  EXPECT_EQ(DragQueryFileA(&drop, 0xFFFFFFFF, nullptr, 0), 2u);
  // With no buffer, the call gives the name's length, 12 for /loops/a.wav.
  EXPECT_EQ(DragQueryFileA(&drop, 0, nullptr, 0), 12u);  // the length, without the NUL
  EXPECT_EQ(DragQueryFileA(&drop, 2, nullptr, 0), 0u);   // past the last file
  // A null drop counts as holding no files.
  EXPECT_EQ(DragQueryFileA(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);

  // The size counts the NUL, and the return is always the full name length, not what was copied:
  // size 6 copies /loop plus a NUL and still returns 12.
  const struct {
    UINT index;
    UINT size;
    std::string copied;
  } cases[] = {
      {0, 13, "/loops/a.wav"},  // room for the NUL
      {0, 6, "/loop"},          // cut, and still terminated
      {0, 1, ""},
      {1, 64, "/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " into " << c.size);
    // Prefilled with '#', so any copy that left out its NUL would show '#' characters in c_str().
    std::string buffer(64, '#');
    EXPECT_EQ(DragQueryFileA(&drop, c.index, buffer.data(), c.size), drop.files[c.index].size());
    EXPECT_EQ(std::string(buffer.c_str()), c.copied);
  }
  std::string untouched(4, '#');
  // A size of 0 writes nothing, not even a NUL.
  DragQueryFileA(&drop, 0, untouched.data(), 0);
  EXPECT_EQ(untouched, "####");
}

}  // namespace
