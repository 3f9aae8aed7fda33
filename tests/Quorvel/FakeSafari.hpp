#pragma once

// A scripted stand-in for Safari: windows with ids, visibility, bounds and
// tabs (address and title), in front-to-back order; the running process, the
// frontmost flag and launching. It answers the driver's scripts as Safari
// would, recognising each by its exact text, and fails any script it does not
// recognise as a compile error, so a script that drifts from its expected
// text shows up as a failure. String literals are read with the scripting
// language's escapes, so an address reaches the fake exactly as Safari would
// see it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"

namespace testsupport {

class FakeSafari final : public app::ScriptRunner, public app::SafariApp {
 public:
  using WindowID = std::int64_t;

  struct Tab {
    std::optional<std::string> url;  // none: an empty tab
    std::string name;
  };
  struct Window {
    WindowID id = 0;
    bool visible = true;
    std::array<std::int64_t, 4> bounds{0, 0, 800, 600};
    std::vector<Tab> tabs;
    int reloads = 0;
  };

  // --- The process. ---
  bool running() const { return pid_.has_value(); }
  std::int32_t pid() const { return pid_.value_or(0); }
  // Starts Safari as a new process (a fresh id each time) with no windows.
  void start();
  // Quits Safari: its windows are gone.
  void quit();

  // Whether Safari is the frontmost application while it runs.
  bool frontmost = false;
  // Whether a launch request starts Safari (at once).
  bool startsWhenLaunched = true;
  int launches = 0;

  // --- Windows, front first. ---
  std::vector<Window> windows;
  // The user opens a window in front with these tabs; its id.
  WindowID userOpens(std::vector<Tab> tabs, bool visible = true);
  // The window with this id, or null.
  Window* window(WindowID id);
  // How many windows "make new document" opens (1 normally; 0 or 2 leave the
  // open script unable to single out the new one).
  int windowsPerDocument = 1;
  // The title a page gets when it loads; the address itself when not listed.
  std::map<std::string, std::string> titles;

  // --- Scripts. ---
  // Every script text received, in order.
  std::vector<std::string> scripts;
  // When set and it returns an outcome for a script, that outcome is the
  // answer instead of Safari's (the script then has no effect).
  std::function<std::optional<Outcome>(std::string_view script)> intercept;

  // ScriptRunner
  Outcome run(std::string_view script) override;
  // SafariApp
  std::optional<std::int32_t> runningPID() override { return pid_; }
  bool isFrontmost() override { return running() && frontmost; }
  void launchInBackground() override;

 private:
  Outcome answer(const std::string& script);
  std::string titleFor(const std::string& url) const;
  WindowID newWindow(std::vector<Tab> tabs);
  void toFront(WindowID id);

  std::optional<std::int32_t> pid_;
  std::int32_t nextPID_ = 501;
  WindowID nextWindow_ = 1000;
};

}  // namespace testsupport
