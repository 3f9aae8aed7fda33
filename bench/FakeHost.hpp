#pragma once

// What the benchmarks that drive the built application from outside share:
// a temporary folder of their own, a saved state sealed into its data
// folder, the application started there in test mode on the display the
// benchmark runs under (scripts/with-x11), its sidebar panel found on that
// display, and browser hosts played on its socket (`bridge.sock`): each says
// hello under a profile of its own, and reads the frames the application
// writes back. Every wait is bounded; the application is ended by its
// process id.

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/BridgePeer.hpp"

// Last: Xlib defines `Status` as a macro, which would rename base::Status in
// every header read after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status

namespace benchsupport {

namespace fs = std::filesystem;

// The panel's width on screen.
inline constexpr int panelWidth = 257;

// A temporary folder of our own, removed with what is in it.
class Folder {
 public:
  explicit Folder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Seals `state` into the data folder `data` (made private first) with the
// test-mode key, as the application's own store would have saved it.
inline bool seal(const fs::path& data, const sidebar::SavedState& state) {
  std::error_code error;
  fs::create_directories(data, error);
  fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace, error);
  sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
  return store.save(state, base::Date{}).ok();
}

// Seals the smallest state a flood starts from: one Space, "Work", of the
// Chrome profile "Default".
inline bool sealOneSpace(const fs::path& data) {
  sidebar::SavedState saved;
  saved.layout.spaces.push_back(
      sidebar::Space{.id = "2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", .title = "Work", .profile = "Default"});
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return seal(data, saved);
}

// The application a benchmark on the display starts: the one the variable
// `other` names, else the one built beside it. Nothing, with the benchmark's
// error said, when there is no display or no such program.
inline std::optional<fs::path> applicationOnDisplay(benchmark::State& state, const char* other) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under scripts/with-x11");
    return std::nullopt;
  }
  const char* named = std::getenv(other);
  fs::path application = named ? fs::path(named) : testsupport::builtApplication();
  if (!fs::exists(application)) {
    state.SkipWithError("the application is not built");
    return std::nullopt;
  }
  return application;
}

// Keeps the application's log (root/app.log) where the variable `keep`
// says, when it is set.
inline void keepLog(const fs::path& root, const char* keep) {
  const char* to = std::getenv(keep);
  if (!to) return;
  std::error_code ignored;
  fs::copy_file(root / "app.log", to, fs::copy_options::overwrite_existing, ignored);
}

// Reads the frames the application writes on `fd` (a 32-bit native-order
// length, then the body) until `stopping` or the connection ends, handing
// each body to `note` with the moment the read that completed it returned.
// Looks at `stopping` at least every `poll`.
using FrameNote = std::function<void(std::string_view body, std::chrono::steady_clock::time_point at)>;
inline void readFrames(int fd, const std::atomic<bool>& stopping, std::chrono::milliseconds poll,
                       const FrameNote& note) {
  std::string buffer;
  std::vector<char> chunk(1 << 16);
  while (!stopping) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(poll.count())) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    buffer.append(chunk.data(), static_cast<std::size_t>(n));
    std::size_t used = 0;
    while (buffer.size() - used >= 4) {
      std::uint32_t length = 0;
      std::memcpy(&length, buffer.data() + used, 4);
      if (buffer.size() - used - 4 < length) break;
      note(std::string_view(buffer).substr(used + 4, length), at);
      used += 4 + length;
    }
    buffer.erase(0, used);
  }
}

// Moments something happened, noted from any thread.
class Moments {
 public:
  using Clock = std::chrono::steady_clock;

  void note() {
    std::lock_guard guard(lock_);
    at_.push_back(Clock::now());
  }
  struct Gaps {
    double longest = 0;    // seconds
    double startedAt = 0;  // when the longest began, seconds after `from`
    int count = 0;         // moments within the span
  };
  // The longest span within [from, to] with no moment in it.
  Gaps longestGap(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard guard(lock_);
    Gaps gaps;
    Clock::time_point last = from;
    auto consider = [&](Clock::time_point moment) {
      const double gap = std::chrono::duration<double>(moment - last).count();
      if (gap > gaps.longest) {
        gaps.longest = gap;
        gaps.startedAt = std::chrono::duration<double>(last - from).count();
      }
      last = moment;
    };
    for (Clock::time_point moment : at_) {
      if (moment < from || moment > to) continue;
      consider(moment);
      ++gaps.count;
    }
    consider(to);
    return gaps;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Clock::time_point> at_;
};

// The application at `program`, started in test mode over the folders under
// `root` (data/ and config/, the welcome flow done) on this display; what it
// logs goes to root/app.log.
inline testsupport::ChildProcess startApplication(const fs::path& program, const fs::path& root) {
  testsupport::finishOnboarding(root / "config");
  auto variables = testsupport::testModeVariables(root, root / "data", root / "config");
  // The application's account of its slow turns, when asked for (it logs
  // every turn longer than this many milliseconds).
  if (const char* slow = std::getenv("BENCH_SLOW_TURN_MS")) variables.push_back({"SIDEBAR_SLOW_TURN_MS", slow});
  return testsupport::ChildProcess(testsupport::ChildProcess::Options{
      .arguments = {program.string()},
      .environment = testsupport::environmentWith(variables, {"SIDEBAR_"}),
      .log = root / "app.log",
  });
}

// The profile identity host number `host` says hello with.
inline std::string profileOf(int host) {
  char text[40];
  std::snprintf(text, sizeof text, "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c%02x", host);
  return text;
}

// What host number `host` says first.
inline std::string hello(int host) {
  return testsupport::frame(R"({"type":"hello","browser":"Chromium","version":"120.0","profile":")" +
                            profileOf(host) + R"("})");
}

// Waits (bounded) until the application listens on `socket`; whether it does.
inline bool waitForSocket(const fs::path& socket, std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!testsupport::acceptsConnections(socket)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The panel of the application: a viewable window of the process,
// `panelWidth` wide; 0 when there is none (yet).
inline Window findPanel(Display* display, pid_t pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  std::vector<Window> pending{DefaultRootWindow(display)};
  while (!pending.empty()) {
    Window window = pending.back();
    pending.pop_back();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
      const bool ours = count == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
      XFree(data);
      XWindowAttributes attributes{};
      if (ours && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
          attributes.width == panelWidth) {
        return window;
      }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &childCount)) {
      for (unsigned int i = 0; i < childCount; ++i) pending.push_back(children[i]);
      if (children) XFree(children);
    }
  }
  return 0;
}

// Waits (bounded) for the panel of the process `pid` while it runs.
inline Window waitForPanel(Display* display, testsupport::ChildProcess& app,
                           std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  Window panel = 0;
  while (!panel && std::chrono::steady_clock::now() < deadline && app.running()) {
    panel = findPanel(display, app.pid());
    if (!panel) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return panel;
}

// Where a panel stands on the root window, and its height.
struct PanelPlace {
  int left = 0;
  int top = 0;
  int height = 0;
};

inline PanelPlace placeOf(Display* display, Window panel) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, panel, &attributes);
  PanelPlace place{.height = attributes.height};
  Window child = 0;
  XTranslateCoordinates(display, panel, DefaultRootWindow(display), 0, 0, &place.left, &place.top, &child);
  return place;
}

// An error handler that lets a window gone meanwhile pass: the display is
// shared with the application, whose windows come and go.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace benchsupport
