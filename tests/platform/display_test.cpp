// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the windows have a display, told before the toolkit would abort.

#include "platform/display.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// A Unix socket that takes connections, as a compositor's does.
class ListeningSocket {
 public:
  // Binds a Unix stream socket to path and listens, so a client connecting there finds a listener;
  // nothing here accepts, and the backlog alone lets connects succeed.
  explicit ListeningSocket(const std::filesystem::path& path)
      : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of sun_path's end, so the zeroed address keeps its terminating
    // NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind fails when a file already exists at the path, so any file left there is removed first.
    std::filesystem::remove(path);
    EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd_, 4), 0);
  }
  // Closes only the descriptor; the socket file goes when the test removes its folder.
  ~ListeningSocket() { close(fd_); }
  // Not copyable, so fd_ is closed exactly once.
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

 private:
  int fd_;
};

TEST(MissingDisplay, SaysWhyWhenNoPlatformCanShowWindows) {
  // Named by process id so that concurrent runs of the test use separate folders.
  const std::filesystem::path runtime =
      std::filesystem::path(testing::TempDir()) / ("display-" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  const ListeningSocket compositor(runtime / "wayland-test");
  const std::string folder = runtime.string();
  const std::string socketPath = (runtime / "wayland-test").string();
  // No X server listens on a display this high.
  const char* const kNoServer = ":4093";
  // Each environment is four C strings, null meaning unset; saying is a part the message must
  // contain, or null when a display must be found.
  const struct {
    platform::DisplayEnvironment environment;
    const char* saying;  // null: a display is there
  } cases[] = {
      {{nullptr, nullptr, nullptr, nullptr}, "no display is set (DISPLAY is not set)"},
      {{"", "", nullptr, nullptr}, "no display is set (DISPLAY is not set)"},
      {{nullptr, kNoServer, nullptr, nullptr}, "the display \":4093\" cannot be opened"},
      {{"xcb;wayland", kNoServer, "wayland-gone", folder.c_str()}, "the display \":4093\""},
      {{"wayland", nullptr, "wayland-gone", folder.c_str()}, "\"wayland-gone\" cannot be reached"},
      {{"wayland", nullptr, "wayland-test", nullptr}, "cannot be reached"},
      {{"xcb;wayland", kNoServer, "wayland-test", folder.c_str()}, nullptr},
      {{"wayland", nullptr, socketPath.c_str(), nullptr}, nullptr},
      {{"offscreen", nullptr, nullptr, nullptr}, nullptr},
      {{"xcb:foo=1;offscreen", nullptr, nullptr, nullptr}, nullptr},
  };
  for (const auto& c : cases) {
    const auto missing = platform::MissingDisplay(c.environment);
    SCOPED_TRACE(c.saying != nullptr ? c.saying : "a display is there");
    if (c.saying == nullptr) {
      // The streamed *missing is evaluated only when the expectation fails, which is exactly when
      // missing holds a message.
      EXPECT_FALSE(missing) << *missing;
    } else {
      // Stops the test here if no message came, before the dereferences below.
      ASSERT_TRUE(missing);
      EXPECT_NE(missing->find(c.saying), std::string::npos) << *missing;
      // Every refusal, whatever its cause, must also tell the user to set DISPLAY.
      EXPECT_NE(missing->find("set DISPLAY"), std::string::npos) << *missing;
    }
  }
  std::filesystem::remove_all(runtime);
}

// Under a real X server (the Xvfb run of these tests) the display is there.
TEST(MissingDisplay, NothingMissingOnARealXServer) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    GTEST_SKIP() << "no X server in this run";
  }
  // Asks about the xcb platform alone, with the real DISPLAY and no Wayland values.
  EXPECT_FALSE(platform::MissingDisplay({"xcb", display, nullptr, nullptr}));
}

}  // namespace
