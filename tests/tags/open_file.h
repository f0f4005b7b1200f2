// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file open for the length of a test's scope, and the format tags go into by its bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tags/tag_reading.h"

namespace tag_fixtures {

// An open file, closed with the object.
struct Open {
  explicit Open(const std::filesystem::path& path, int flags = O_RDONLY)
      : fd(open(path.c_str(), flags, 0644)) {}
  ~Open() { close(fd); }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  int fd;
};

inline const loops::AudioFormat& FormatOf(const std::filesystem::path& path) {
  const Open file(path);
  const tags::TaggableFile taggable = tags::TaggableFormatOf(file.fd);
  EXPECT_NE(taggable.format, nullptr) << taggable.error;
  return *taggable.format;
}

}  // namespace tag_fixtures
