// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/file_replacement.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "loops/file_bytes.h"

namespace tags {

using loops::ErrnoSentence;

namespace {

// The random part of a temporary name; mkostemps fills it.
constexpr std::string_view kRandomPart = "XXXXXX";
// Room left in a name of at most NAME_MAX bytes for the original's name.
constexpr std::size_t kMostNameKept =
    NAME_MAX - 1 - 1 - kRandomPart.size() - kTemporarySuffix.size();

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string CopyExtendedAttributes(int from, int to) {
  ssize_t length = flistxattr(from, nullptr, 0);
  if (length < 0) {
    return errno == ENOTSUP ? std::string()
                            : ErrnoSentence("Its extended attributes cannot be read", errno);
  }
  std::vector<char> names(static_cast<std::size_t>(length));
  length = flistxattr(from, names.data(), names.size());
  if (length < 0) {
    return ErrnoSentence("Its extended attributes cannot be read", errno);
  }
  for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t size = fgetxattr(from, name, nullptr, 0);
    std::vector<char> value(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    const ssize_t got = size < 0 ? -1 : fgetxattr(from, name, value.data(), value.size());
    if (got < 0) {
      return ErrnoSentence("Its extended attribute " + std::string(name) + " cannot be read",
                           errno);
    }
    value.resize(static_cast<std::size_t>(got));
    // The folder may already give the new file the same label (an SELinux context, a
    // default ACL), which a user may not be allowed to set.
    std::vector<char> present(value.size() + 1);
    if (fgetxattr(to, name, present.data(), present.size()) == got &&
        std::equal(value.begin(), value.end(), present.begin())) {
      continue;
    }
    if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
      return ErrnoSentence("Its extended attribute " + std::string(name) + " cannot be kept",
                           errno);
    }
  }
  return {};
}

// The temporary copies being written, for a signal's handler to remove: a fixed table, its
// slots claimed and freed with atomics, read by the handler without a lock (which a handler
// may not take). One slot a copy in progress; a run writes as many at once as it has
// threads, at most 1024.
struct LiveCopy {
  std::atomic<bool> claimed{false};
  std::atomic<bool> live{false};
  char path[PATH_MAX] = {};
};
constexpr std::size_t kLiveCopies = 1024;
LiveCopy gLiveCopies[kLiveCopies];

// The slot the copy at `path` is known by, or -1 where the table is full (the copy is then
// only removed as a leftover, by the next run).
int Track(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    return -1;
  }
  for (std::size_t i = 0; i < kLiveCopies; ++i) {
    bool free = false;
    if (gLiveCopies[i].claimed.compare_exchange_strong(free, true)) {
      std::memcpy(gLiveCopies[i].path, path.c_str(), path.size() + 1);
      gLiveCopies[i].live.store(true);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Untrack(int slot) {
  if (slot >= 0) {
    gLiveCopies[slot].live.store(false);
    gLiveCopies[slot].claimed.store(false);
  }
}

// A copy is made under its name only while no handler is ending the run, and a handler
// removes the copies only once none is being made: else a worker thread could make one just
// after the handler, running in another thread, had passed its slot. Lock-free atomics,
// which a handler may touch.
std::atomic<bool> gEnding{false};
std::atomic<int> gMaking{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Makes the file `path` (open's O_CREAT), unless the run is ending; the open's result.
int MakeUnlessEnding(const std::string& path, int& slot) {
  // The thread that makes it takes no signal meanwhile, so a handler never waits on itself.
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&ending, signal);
  }
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  ++gMaking;
  int fd = -1;
  int error = EINTR;
  if (!gEnding.load()) {
    slot = Track(path);
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    error = errno;
  }
  --gMaking;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
}

extern "C" void RemoveCopiesAndEnd(int signal) {
  gEnding.store(true);
  while (gMaking.load() != 0) {
  }
  for (LiveCopy& copy : gLiveCopies) {
    if (copy.live.load()) {
      unlink(copy.path);
    }
  }
  _exit(128 + signal);
}

// Flushes the folder of `path` to the disk; empty, or what failed.
std::string FlushFolder(const std::string& path, int (*flushFolder)(int fd)) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return ErrnoSentence("It is written, but its folder cannot be opened to be flushed to the disk",
                         errno);
  }
  const int synced = flushFolder(folder);
  const int error = errno;
  close(folder);
  // Some file systems flush a folder with its files and refuse fsync on it (EINVAL).
  if (synced != 0 && error != EINVAL) {
    return ErrnoSentence("It is written, but its folder cannot be flushed to the disk", error);
  }
  return {};
}

}  // namespace

void RemoveCopiesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = RemoveCopiesAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

bool IsTemporaryName(std::string_view name) {
  return name.starts_with('.') && name.ends_with(kTemporarySuffix) &&
         name.size() > 1 + kTemporarySuffix.size();
}

bool RemoveLeftover(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  bool removed = false;
  // A live writer holds its lock until its file is renamed or removed.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat now {};
    // Still the same file under that name: not one renamed away and another made since.
    if (lstat(path.c_str(), &now) == 0 && now.st_ino == status.st_ino &&
        now.st_dev == status.st_dev) {
      removed = unlink(path.c_str()) == 0;
    }
  }
  close(fd);
  return removed;
}

Original::~Original() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

std::string Original::Open(const std::string& named) {
  // A link is kept as a link: the file it names is the one replaced.
  char* resolved = realpath(named.c_str(), nullptr);
  if (resolved == nullptr) {
    return ErrnoSentence("It cannot be found", errno);
  }
  path_ = resolved;
  std::free(resolved);
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) {
    return ErrnoSentence("It cannot be opened", errno);
  }
  if (fstat(fd_, &status_) != 0) {
    return ErrnoSentence("It cannot be read", errno);
  }
  if (!S_ISREG(status_.st_mode)) {
    return "It is not a regular file.";
  }
  return {};
}

std::string Original::Lock() {
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return "Another tagging run is writing it; it is left to that one.";
  }
  // (A file system without locks, whatever else it says, is written without one.)
  struct stat named {};
  if (stat(path_.c_str(), &named) != 0 || named.st_dev != status_.st_dev ||
      named.st_ino != status_.st_ino) {
    return "Another tagging run wrote it meanwhile; it is left as it now is.";
  }
  return {};
}

std::string Original::CannotReplace() const {
  if (status_.st_nlink > 1) {
    return "It has " + std::to_string(status_.st_nlink) +
           " hard links; a new file in its place would split them.";
  }
  if (faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
    return ErrnoSentence("It may not be written", errno);
  }
  if (faccessat(AT_FDCWD, FolderOf(path_).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return ErrnoSentence("Its folder takes no new file", errno);
  }
  if (status_.st_uid != geteuid() && geteuid() != 0) {
    return "It belongs to another user; a new file in its place would be yours.";
  }
  return {};
}

bool Original::Unchanged() const {
  struct stat now {};
  struct stat named {};
  return fstat(fd_, &now) == 0 && stat(path_.c_str(), &named) == 0 &&
         named.st_dev == status_.st_dev && named.st_ino == status_.st_ino &&
         now.st_size == status_.st_size && now.st_nlink == status_.st_nlink &&
         SameTime(now.st_mtim, status_.st_mtim) && SameTime(now.st_ctim, status_.st_ctim);
}

Replacement::~Replacement() {
  if (fd_ >= 0) {
    if (!placed_) {
      unlink(path_.c_str());
    }
    Untrack(slot_);
    close(fd_);  // and with it the lock
  }
}

std::string Replacement::Create(const Original& original) {
  return CreateBeside(original.path());
}

std::string Replacement::CreateBeside(const std::string& target) {
  // The name is known to a signal's handler before the file is made under it: a file made
  // first would live a moment no handler knows of.
  thread_local std::mt19937 random{std::random_device{}()};
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  const std::string name = NameOf(target);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string unique(kRandomPart.size(), ' ');
    for (char& c : unique) {
      c = kLetters[letter(random)];
    }
    path_ = FolderOf(target) + "/." + name.substr(0, kMostNameKept) + "." + unique +
            std::string(kTemporarySuffix);
    fd_ = MakeUnlessEnding(path_, slot_);
    if (fd_ < 0) {
      const int error = errno;
      Untrack(slot_);
      slot_ = -1;
      if (error != EEXIST || attempt == 100) {
        return ErrnoSentence("No new file can be made beside it", error);
      }
      continue;
    }
    if (flock(fd_, LOCK_EX) != 0) {
      return ErrnoSentence("The new file cannot be locked", errno);
    }
    // Another run that met the file between its making and the lock may have taken it for
    // a killed run's leftover and removed it; once locked under its name, no run removes it.
    struct stat made {};
    struct stat named {};
    if (fstat(fd_, &made) == 0 && lstat(path_.c_str(), &named) == 0 &&
        made.st_ino == named.st_ino && made.st_dev == named.st_dev) {
      return {};
    }
    Untrack(slot_);
    slot_ = -1;
    close(fd_);
    fd_ = -1;
    if (attempt == 100) {
      return "No new file can be made beside it: another run removes each one made.";
    }
  }
  return {};
}

std::string Replacement::Finish(const Original& original) {
  const struct stat& status = original.status();
  struct stat mine {};
  if (fstat(fd_, &mine) != 0) {
    return ErrnoSentence("The new file cannot be read", errno);
  }
  if ((mine.st_uid != status.st_uid || mine.st_gid != status.st_gid) &&
      fchown(fd_, status.st_uid, status.st_gid) != 0) {
    return ErrnoSentence("The new file cannot have its owner and group", errno);
  }
  // After the owner: a change of owner clears set-user-ID and set-group-ID bits.
  if (fchmod(fd_, status.st_mode & 07777) != 0) {
    return ErrnoSentence("The new file cannot have its permissions", errno);
  }
  if (std::string error = CopyExtendedAttributes(original.fd(), fd_); !error.empty()) {
    return error;
  }
  if (fsync(fd_) != 0) {
    return ErrnoSentence("The new file cannot be flushed to the disk", errno);
  }
  return {};
}

std::string Replacement::FinishNew() {
  // A new file gets the permissions any new file of the user's gets (its umask's), not the
  // temporary file's own. The mask is read once: reading it sets it a moment.
  static const mode_t kMask = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
  }();
  if (fchmod(fd_, 0666 & ~kMask) != 0) {
    return ErrnoSentence("The new file cannot have its permissions", errno);
  }
  return fsync(fd_) == 0 ? std::string()
                         : ErrnoSentence("The new file cannot be flushed to the disk", errno);
}

Placed Replacement::PlaceAs(const std::string& target, bool replace, int (*flushFolder)(int fd)) {
  // Without leave to replace, a file that took the name meanwhile stays.
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
    return {false, errno == EEXIST
                       ? std::string("A file took its name meanwhile; it is left as it is.")
                       : ErrnoSentence("The new file cannot take its name", errno)};
  }
  placed_ = true;
  Untrack(slot_);
  slot_ = -1;
  return {true, FlushFolder(target, flushFolder)};
}

Placed Replacement::Replace(const Original& original, int (*flushFolder)(int fd)) {
  if (!original.Unchanged()) {
    return {false, "It changed while it was being tagged; it is left as it now is."};
  }
  if (rename(path_.c_str(), original.path().c_str()) != 0) {
    return {false, ErrnoSentence("The new file cannot take its place", errno)};
  }
  placed_ = true;
  Untrack(slot_);
  slot_ = -1;
  // From here the file is the new one, whatever fails: a power cut before the folder
  // reaches the disk may bring back the old one, never half of either.
  return {true, FlushFolder(original.path(), flushFolder)};
}

}  // namespace tags
