#pragma once

// What the benchmarks that drive the built application from outside share:
// a temporary folder of their own, a saved state sealed into its data
// folder, the application started there in test mode on the display the
// benchmark runs under (scripts/with-x11), its sidebar panel found on that
// display, and browser hosts played on its socket (`bridge.sock`): each says
// hello under a profile of its own. Every wait is bounded; the application
// is ended by its process id.

#include <stdlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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

}  // namespace benchsupport
