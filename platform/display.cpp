// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// xcb_connect returns a connection object even on failure, with the error recorded in it, so it is
// disconnected in both cases.
bool XServerAnswers(const char* display) {
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

// A Wayland socket: the name as a path when absolute, else in the runtime folder.
bool WaylandSocketAnswers(const char* name, const char* runtimeDir) {
  std::string path = name;
  if (!path.starts_with('/')) {
    if (runtimeDir == nullptr || *runtimeDir == '\0') {
      return false;
    }
    path = std::string(runtimeDir) + "/" + path;
  }
  sockaddr_un address{};
  // sun_path must hold the path and its terminating NUL; a longer path counts as unreachable.
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // SOCK_CLOEXEC keeps the descriptor from passing to child processes.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  // The connect succeeds only when something is listening on the socket.
  const bool answers =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answers;
}

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment() {
  return {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
          std::getenv("XDG_RUNTIME_DIR")};
}

std::optional<std::string> MissingDisplay(const DisplayEnvironment& environment) {
  // The platforms the toolkit will try, in order; unnamed, it tries X.
  std::string_view platforms = IsSet(environment.qpaPlatform) ? environment.qpaPlatform : "xcb";
  std::string why;
  while (!platforms.empty()) {
    const auto end = platforms.find(';');
    std::string_view platform = platforms.substr(0, end);
    // Drops the entry and its ';'; after the last entry the view is empty and the loop ends.
    platforms.remove_prefix(end == std::string_view::npos ? platforms.size() : end + 1);
    platform = platform.substr(0, platform.find(':'));  // "xcb:option=..." names xcb
    if (platform == "xcb") {
      if (!IsSet(environment.display)) {
        // Only the first failure is kept, so the message names the first platform that was tried:
        // with "wayland;xcb" and neither variable set, it reports WAYLAND_DISPLAY.
        why = why.empty() ? "no display is set (DISPLAY is not set)" : why;
        continue;
      }
      if (XServerAnswers(environment.display)) {
        return std::nullopt;
      }
      why = why.empty() ? "the display \"" + std::string(environment.display) +
                              "\" cannot be opened: no X server answers there"
                        : why;
    } else if (platform == "wayland" || platform == "wayland-egl") {
      if (IsSet(environment.waylandDisplay) &&
          WaylandSocketAnswers(environment.waylandDisplay, environment.runtimeDir)) {
        return std::nullopt;
      }
      if (why.empty()) {
        why = IsSet(environment.waylandDisplay)
                  ? "the Wayland display \"" + std::string(environment.waylandDisplay) +
                        "\" cannot be reached"
                  : "no display is set (WAYLAND_DISPLAY is not set)";
      }
    } else {
      // Any other name ends the check at once, with no message.
      return std::nullopt;  // offscreen, vnc, a framebuffer...: the user's own choice
    }
  }
  // Every pass either returns or sets why, and the list always has at least one entry, so why is
  // never empty here.
  return why +
         "; start it in a desktop session, or set DISPLAY to a running X server "
         "(for example DISPLAY=:0)";
}

}  // namespace platform
