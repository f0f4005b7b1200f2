// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/file_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace loops {

// Loops because one pread may return fewer bytes than asked: a call interrupted by a signal is
// retried, a zero return means end of file and ends with a short count, and any other error
// returns -1 even after some bytes were read.
std::int64_t ReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, static_cast<char*>(buffer) + done, count - done,
                              static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::string BytesAt(int fd, std::int64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  const std::int64_t got = ReadAt(fd, bytes.data(), count, offset);
  // An error's -1 leaves the string empty, and a short read keeps only the bytes that arrived.
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

bool SameBytesAt(int fd, std::int64_t from, int otherFd, std::int64_t otherFrom,
                 std::int64_t count) {
  if (from < 0 || otherFrom < 0 || count < 0) {
    return false;
  }
  while (count > 0) {
    // Compares at most kBlockBytes at a time: 2.5 MiB goes as reads of 1, 1 and 0.5 MiB.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, kBlockBytes));
    const std::string block = BytesAt(fd, from, want);
    // A short read from either file fails the match, since the shorter string cannot equal the
    // full block.
    if (block.size() != want || BytesAt(otherFd, otherFrom, want) != block) {
      return false;
    }
    from += static_cast<std::int64_t>(want);
    otherFrom += static_cast<std::int64_t>(want);
    count -= static_cast<std::int64_t>(want);
  }
  return true;
}

std::string ErrnoSentence(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error) + ".";
}

std::int64_t SizeOf(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
}

}  // namespace loops
