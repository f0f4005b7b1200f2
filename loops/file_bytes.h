// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bytes of an open file by offset, through pread (the file's own offset is left alone, so
// threads may share a descriptor): the one loop that reads files for the reader and the
// tag writer. Never throws.

#include <cstdint>
#include <string>
#include <string_view>

namespace loops {

// Long reads and copies go a block at a time, so that memory stays small however long the
// file.
inline constexpr std::size_t kBlockBytes = 1 << 20;

// Up to `count` bytes from `offset` into `buffer`, however many calls it takes: how many
// (fewer only at the end of the file), or -1 on an error, with errno saying which.
std::int64_t ReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset);

// Up to `count` bytes from `offset`; fewer at the end of the file or on an error.
std::string BytesAt(int fd, std::int64_t offset, std::size_t count);

// Whether `count` bytes from `from` in one file are those from `otherFrom` in the other;
// false where either file is shorter.
bool SameBytesAt(int fd, std::int64_t from, int otherFd, std::int64_t otherFrom,
                 std::int64_t count);

// The file's size, or -1.
std::int64_t SizeOf(int fd);

// What failed and why, as records give it:
//   ErrnoSentence("It cannot be opened", ENOENT) -> "It cannot be opened: No such file or
//   directory."
std::string ErrnoSentence(std::string_view what, int error);

}  // namespace loops
