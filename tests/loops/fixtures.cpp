// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/loops/fixtures.h"

#include "loops/testing/user_tags.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace fixtures {
namespace {

// Appends the low `count` bytes of value, least significant first: 24 with a count of 4 appends
// 0x18 0 0 0.
void PutLittle(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// The same bytes, most significant first: 84 with a count of 4 appends 0 0 0 0x54.
void PutBig(std::string& bytes, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Overwrites four bytes in place; `at + 4` must not pass the string's end.
void SetLittle(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void SetBig(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
  }
}

// Puts `chunk` before the first chunk with the id `before`, and grows the container's size.
void InsertChunk(const std::filesystem::path& path, const std::string& before,
                 const std::string& chunk, bool bigEndian) {
  std::string bytes = ReadBytes(path);
  // The search starts past the 12-byte container header (id, size, form type) so that only chunk
  // ids after it can match.
  const std::size_t at = bytes.find(before, 12);
  if (at == std::string::npos) {
    throw std::runtime_error("no " + before + " chunk in " + path.string());
  }
  bytes.insert(at, chunk);
  // The container size at offset 4 counts every byte after the first 8. A 1000-byte file given a
  // 40-byte chunk becomes 1040 bytes, stored as 1032.
  const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
  // RIFF sizes are little-endian and AIFF FORM sizes are big-endian.
  bigEndian ? SetBig(bytes, 4, size) : SetLittle(bytes, 4, size);
  WriteBytes(path, bytes);
}

}  // namespace

// The process id together with a counter shared by every Folder gives each one its own name, even
// across concurrent test processes in one TempDir. Leftovers from an earlier run with the same
// name are removed first.
Folder::Folder() {
  static std::atomic<int> count{0};
  path_ = std::filesystem::path(testing::TempDir()) /
          ("loops-" + std::to_string(getpid()) + "-" + std::to_string(count++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

// Owner permissions are added back first so that remove_all can empty a folder whose rights a test
// took away. Errors are swallowed so the destructor never throws.
Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteAudio(const std::filesystem::path& path, Format format, std::int64_t frames, int rate) {
  // The writer reports failure as a non-empty message; an empty string means success.
  if (const std::string error = loops::testing::WriteAudio(path, format, frames, rate);
      !error.empty()) {
    throw std::runtime_error(error);
  }
}

void WriteSound(const std::filesystem::path& path, Format format, const std::vector<float>& sound) {
  // The frame count is the vector's size, so the callback reads each frame's sample within range.
  if (const std::string error = loops::testing::WriteAudio(
          path, format, static_cast<std::int64_t>(sound.size()), 44100,
          [&](std::int64_t frame) { return sound[static_cast<std::size_t>(frame)]; });
      !error.empty()) {
    throw std::runtime_error(error);
  }
}

void AddAcidChunk(const std::filesystem::path& wav, int beats, float tempo) {
  std::string chunk = "acid";
  // The size field counts the 24 payload bytes that follow: 4 + 2 + 2 + 4 + 4 + 2 + 2 + 4.
  PutLittle(chunk, 24, 4);
  PutLittle(chunk, 0, 4);   // flags: a loop, no root note
  PutLittle(chunk, 60, 2);  // root note
  PutLittle(chunk, 0x8000, 2);
  PutLittle(chunk, 0, 4);
  PutLittle(chunk, static_cast<std::uint32_t>(beats), 4);
  PutLittle(chunk, 4, 2);  // meter 4/4
  PutLittle(chunk, 4, 2);
  std::uint32_t tempoBits = 0;
  // The float's bit pattern is copied into an integer so it can be written byte by byte,
  // little-endian like the rest.
  std::memcpy(&tempoBits, &tempo, sizeof tempoBits);
  PutLittle(chunk, tempoBits, 4);
  InsertChunk(wav, "data", chunk, false);
}

void AddBascChunk(const std::filesystem::path& aiff, int beats) {
  std::string chunk = "basc";
  // The declared 84 bytes of payload are 18 bytes of fields followed by the zero padding that is
  // appended below.
  PutBig(chunk, 84, 4);
  PutBig(chunk, 1, 4);  // version
  PutBig(chunk, static_cast<std::uint32_t>(beats), 4);
  PutBig(chunk, 60, 2);  // root note
  PutBig(chunk, 3, 2);   // scale: neither
  PutBig(chunk, 4, 2);   // 4/4
  PutBig(chunk, 4, 2);
  PutBig(chunk, 0, 2);  // a loop
  chunk += std::string(84 - 18, '\0');
  InsertChunk(aiff, "SSND", chunk, true);
}

void SetTempoTag(const std::filesystem::path& path, const std::string& bpm) {
  TagLib::FileRef file(path.c_str());
  if (file.isNull()) {
    throw std::runtime_error("TagLib cannot open " + path.string());
  }
  // Through TagLib's property map one call serves every format. replace drops any earlier BPM
  // value, and the string is stored as given, numeric or not.
  TagLib::PropertyMap properties = file.file()->properties();
  properties.replace("BPM", TagLib::StringList(TagLib::String(bpm, TagLib::String::UTF8)));
  file.file()->setProperties(properties);
  if (!file.save()) {
    throw std::runtime_error("TagLib cannot save " + path.string());
  }
}

void AddUserTags(const std::filesystem::path& path, Format format) {
  if (const std::string error = loops::testing::AddUserTags(path, format); !error.empty()) {
    throw std::runtime_error(error);
  }
}

void WriteLoop(const std::filesystem::path& path, Format format,
               const loops::testing::DrumLoop& loop) {
  // The samples are made once before writing; loop.Frames() must not exceed their count, since the
  // callback indexes them by frame.
  const std::vector<float> samples = loop.Samples();
  const std::string error = loops::testing::WriteAudio(
      path, format, loop.Frames(), loop.rate,
      [&](std::int64_t frame) { return samples[static_cast<std::size_t>(frame)]; });
  if (!error.empty()) {
    throw std::runtime_error(error);
  }
}

std::string ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, which InsertChunk then reports as a
  // missing chunk.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream truncates the file and is flushed and closed at the end of the statement;
  // a failed write is not reported.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace fixtures
