// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bytes of an open file by offset, through pread (the file's own offset is left alone, so
// threads may share a descriptor). Never throws.

#include <cstdint>
#include <string>
#include <string_view>

namespace loops {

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
