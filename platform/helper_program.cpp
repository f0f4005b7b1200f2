// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/helper_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>

extern char** environ;

namespace platform {
namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

// Whether the child has ended; sets the ending when it has.
bool Reap(pid_t child, int options, HelperRun& run) {
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = waitpid(child, &status, options);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != child) {
    return false;
  }
  if (WIFEXITED(status)) {
    run.ending = HelperRun::Ending::Exited;
    run.status = WEXITSTATUS(status);
  } else {
    run.ending = HelperRun::Ending::Crashed;
    run.status = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return true;
}

}  // namespace

std::string ProgramBesideThisOne(const std::string& name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / name).string();
}

namespace {

// Starts the program with standard output to `output`, standard input and error on
// /dev/null; its process, or nothing.
std::optional<pid_t> Spawn(const std::string& program, const std::vector<std::string>& arguments,
                           int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? std::optional(child) : std::nullopt;
}

// Appends what comes through `fd` to `output` until it closes; false when the deadline
// came first.
bool ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, std::string& output) {
  std::array<char, 4096> buffer{};
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return ready != 0;
    }
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return true;
    }
    output.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// Waits for the helper to end, up to the deadline; past it, kills it.
void AwaitEnd(pid_t child, std::chrono::steady_clock::time_point deadline, HelperRun& run) {
  while (!Reap(child, WNOHANG, run)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      Reap(child, 0, run);
      run.ending = HelperRun::Ending::TimedOut;
      return;
    }
    usleep(1000);
  }
}

}  // namespace

HelperRun RunHelperProgram(const std::string& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds timeout) {
  HelperRun run;
  if (access(program.c_str(), X_OK) != 0) {
    return run;
  }
  std::array<int, 2> pipe{-1, -1};
  if (pipe2(pipe.data(), O_CLOEXEC) != 0) {
    return run;
  }
  Fd reading{pipe[0]};
  Fd writing{pipe[1]};
  const std::optional<pid_t> child = Spawn(program, arguments, writing.fd);
  if (!child) {
    return run;
  }
  close(writing.fd);
  writing.fd = -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!ReadUntilClosed(reading.fd, deadline, run.output)) {
    kill(*child, SIGKILL);
    Reap(*child, 0, run);
    run.ending = HelperRun::Ending::TimedOut;
    return run;
  }
  // The output is closed: the helper is ending, or left something running with it open.
  AwaitEnd(*child, deadline, run);
  return run;
}

}  // namespace platform
