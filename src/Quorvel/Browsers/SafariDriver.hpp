#pragma once

// The browser link for Safari. Safari has no extension of ours, so the driver
// produces the events that the extension sends for Chrome and carries out the
// same commands, by scripts that it sends to Safari (Quorvel/SafariScripts).
//
// The application shows each sidebar tab of a Safari profile in a Safari
// window of its own, with one tab; the driver keeps one window per page key
// and remembers them in "safari-windows.json" in the data folder, for the
// same Safari process only. Once a second it polls its windows (address,
// title, closing, focus), takes over windows that the user opened with one
// http(s) page, and moves http(s) tabs that the user added to an owned window
// into windows of their own.
//
// Events it produces: live, updated (never loading), closed, focused,
// blurred and adopted (never with an opener). Commands it carries out: open,
// close, navigate, go and place; pause, resume, fit and ping are ignored. A
// command that arrives while Safari is not running starts Safari in the
// background and runs 2.5 seconds later with any others that came meanwhile.
// Its events carry checked page keys: a key of the windows file or of an open
// command that may not stand as one is refused (the window is not restored,
// the page not opened), and the first such refusal is logged.
//
// Messages for the user's log go to `log`: "Safari: took over a new window you
// opened", "Safari script error: <message>", "Safari: couldn't identify the
// new window, so it was left alone", the back/forward notice, "Safari didn't
// start", and "Safari: unexpected script result: <script>" for an answer of
// the wrong shape (which changes nothing).
//
// Addresses that are not http or https never reach a script, and every
// address inside a script sits in a string literal with its backslashes and
// double quote marks escaped.
//
// Main thread only. Every event is delivered synchronously, in the order it
// arises, except the `live` events of restored windows, which come from the
// next turn of the run loop (after the owner has set onEvent). The driver's
// state is consistent whenever onEvent runs, so the owner may send commands
// from it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Json.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/PageKey.hpp"
#include "SidebarCore/RefusedInput.hpp"

namespace app {

class SafariDriver {
 public:
  using WindowID = std::int64_t;

  // Whether the driver polls: always, except in the application's test mode
  // (SIDEBAR_DATA_DIR set), where it polls only when SIDEBAR_SAFARI is present.
  struct Mode {
    bool testing = false;
    bool safariInTests = false;

    // `testing` as the application decided it; SIDEBAR_SAFARI read from the
    // environment.
    static Mode fromEnvironment(bool testing);
    bool polls() const { return !testing || safariInTests; }
  };

  // What was last reported in an `updated` event for a key.
  struct Seen {
    std::optional<std::string> url;
    std::optional<std::string> title;
    bool operator==(const Seen&) const = default;
  };

  // The windows file: the Safari process the windows belong to, and the
  // windows. Both members are required.
  struct Saved {
    std::int32_t pid = 0;
    std::map<std::string, WindowID> windows;
    bool operator==(const Saved&) const = default;
  };

  static constexpr std::string_view fileName = "safari-windows.json";

  // Restores the windows file of `folder` when it names the running Safari
  // process, and starts the one-second poll (see Mode). The references must
  // outlive the driver.
  SafariDriver(base::RunLoop& loop, ScriptRunner& runner, SafariApp& safari,
               const std::filesystem::path& folder, Mode mode);
  ~SafariDriver();
  SafariDriver(const SafariDriver&) = delete;
  SafariDriver& operator=(const SafariDriver&) = delete;

  // Receives every event the driver produces.
  std::function<void(const sidebar::BridgeEvent&)> onEvent;
  // Receives the driver's messages.
  std::function<void(std::string_view)> log;
  // While true, no window or tab is taken over (and a window first seen
  // meanwhile never will be).
  bool paused = false;

  // The windows the driver owns, by the text of their page keys.
  std::map<std::string, WindowID> windows() const;

  // Carries out one command (see above).
  void handle(const sidebar::BridgeCommand& command);

  // Whether an address may be given to Safari: it reads as a URL (after
  // percent-encoding the characters a URL cannot hold as they stand, as the
  // platform does) with the scheme http or https in any case.
  static bool safe(std::string_view address);

 private:
  // The string rule for script results: a text that is not empty.
  static std::optional<std::string> string(const ScriptValue& value);

  void restore();
  std::optional<ScriptValue> run(const std::string& source, bool quiet);
  void poll();
  bool pollAnswerIsWellFormed(const ScriptValue& answer) const;
  void claimNewWindows(std::int32_t pid);
  void probe(WindowID id, bool settling);
  void adoptExtraTabs(WindowID id);
  void save();
  void lost(const sidebar::PageKey& key);
  void forgetAll();
  void hold(const sidebar::BridgeCommand& command);
  void flushWaiting();
  void carryOut(const sidebar::BridgeCommand& command);
  void open(const sidebar::PageKey& key, const sidebar::BridgeCommand::Open& command);
  std::optional<WindowID> windowOf(const sidebar::PageKey& key) const;
  bool owns(const sidebar::PageKey& key, WindowID id) const;
  // `text` as a page key; when it may not stand as one, none, and the refusal
  // is logged (the first of its kind).
  std::optional<sidebar::PageKey> pageKey(std::string_view text);

  void emit(sidebar::BridgeEvent event);
  void onEventLater(sidebar::BridgeEvent event);
  void say(std::string_view text);

  base::RunLoop& loop_;
  ScriptRunner& runner_;
  SafariApp& safari_;

  // Only keys that passed the check where they came in (the windows file, an
  // open command) or that the driver made itself.
  std::map<sidebar::PageKey, WindowID> windows_;
  std::map<sidebar::PageKey, Seen> seen_;
  std::optional<sidebar::PageKey> focusedKey_;
  std::optional<std::int32_t> safariPID_;
  base::Timer timer_;
  std::vector<sidebar::BridgeCommand> waiting_;
  base::Timer flushTimer_;
  sidebar::RefusedInputLog refusedLog_;
  std::set<WindowID> known_;
  std::optional<std::int32_t> knownPID_;
  double settleUntil_ = -std::numeric_limits<double>::infinity();  // monotonic seconds
  std::filesystem::path saveURL_;
  bool busy_ = false;
  // Counts the windows the driver opened, so a poll can tell that the front
  // window it read has been replaced meanwhile.
  int windowsOpened_ = 0;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<SafariDriver> weak_{this};
};

base::Status readJson(const base::JsonValue& json, SafariDriver::Saved& saved);
nlohmann::json writeJson(const SafariDriver::Saved& saved);

}  // namespace app
