// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "loop_tool/loop_tool.h"
#include "loop_tool/memory_reuse.h"

namespace {

// A stream's bytes to a file descriptor, unbuffered but for what one write takes.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      const ssize_t put = write(fd_, bytes + done, static_cast<std::size_t>(count - done));
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put <= 0) {
        break;
      }
      done += put;
    }
    return done;
  }

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit a write fails (EFBIG) and the file being tagged is kept; the
  // signal would kill the run instead.
  std::signal(SIGXFSZ, SIG_IGN);
  loop_tool::KeepFreedMemoryForReuse();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  struct stat out {};
  const bool outIsPipe =
      fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
  const loop_tool::Terminal terminal =
      loop_tool::TerminalFor(isatty(STDERR_FILENO) == 1, outIsPipe, std::getenv("TERM"));
  // The decoders' own warnings (an MP3's "Cannot read next header ...") would come between
  // the tool's lines: standard error is the tool's alone, the libraries' goes nowhere.
  const int ours = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (ours < 0 || nowhere < 0 || dup2(nowhere, STDERR_FILENO) < 0) {
    return loop_tool::RunLoopTool(arguments, {std::cin, std::cout, std::cerr, terminal});
  }
  close(nowhere);
  DescriptorBuffer buffer(ours);
  std::ostream err(&buffer);
  return loop_tool::RunLoopTool(arguments, {std::cin, std::cout, err, terminal});
}
