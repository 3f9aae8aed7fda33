#include "Quorvel/Browsers/SafariDriver.hpp"

#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "Base/Check.hpp"
#include "Base/Files.hpp"
#include "Base/Ids.hpp"
#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "Quorvel/Browsers/SafariScripts.hpp"
#include "Quorvel/Common/Shortcuts.hpp"

namespace app {

namespace {

using sidebar::BridgeCommand;
using sidebar::BridgeEvent;
using sidebar::PageKey;

// The windows file is a small map; anything larger is not ours.
constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;

// After a new Safari process appears, its windows are restored by Safari
// itself; for this long every window found is left to the user.
constexpr double settleSeconds = 6.0;
constexpr double pollInterval = 1.0;
constexpr double launchWait = 2.5;

constexpr bool quiet = true;
constexpr bool loud = false;

constexpr std::string_view tookOver = "Safari: took over a new window you opened";
constexpr std::string_view scriptError = "Safari script error: ";
constexpr std::string_view unidentified =
    "Safari: couldn't identify the new window, so it was left alone";
// Written with the menu's own chords, as every key the user reads is.
std::string backForward() {
  return "Safari: back/forward from the sidebar isn't available yet; use " + base::describe(app::shortcuts::goBack) +
         " / " + base::describe(app::shortcuts::goForward) + " in the page";
}
constexpr std::string_view didNotStart = "Safari didn't start";
constexpr std::string_view unexpected = "Safari: unexpected script result: ";

// A key for a window the driver takes over: a new id, which always may stand
// as a page key.
PageKey newKey() {
  std::optional<PageKey> key = PageKey::from(base::newId());
  QV_CHECK(key);
  return *key;
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The address with every byte that a URL cannot hold as it stands
// percent-encoded (a "%" too, unless it already starts an escape), as the
// platform's URL reading does before it parses.
std::string encodedForParsing(std::string_view address) {
  static const base::AsciiSet kept = base::AsciiSet::unreserved().with(":/?#[]@!$&'()*+,;=");
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c == '%' && i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2])) {
      out += '%';
    } else if (kept.contains(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}


}  // namespace

SafariDriver::Mode SafariDriver::Mode::fromEnvironment(bool testing) {
  return Mode{testing, std::getenv("SIDEBAR_SAFARI") != nullptr};
}

SafariDriver::SafariDriver(base::RunLoop& loop, ScriptRunner& runner, SafariApp& safari,
                           const std::filesystem::path& folder, Mode mode)
    : loop_(loop), runner_(runner), safari_(safari), saveURL_(folder / fileName) {
  restore();
  if (mode.polls()) timer_ = loop_.every(pollInterval, [this] { poll(); });
}

SafariDriver::~SafariDriver() = default;

bool SafariDriver::safe(std::string_view address) {
  const std::optional<base::Url> url = base::Url::parse(encodedForParsing(address));
  if (!url) return false;
  const std::string scheme = base::asciiLowercased(url->scheme());
  return scheme == "http" || scheme == "https";
}

std::optional<std::string> SafariDriver::string(const ScriptValue& value) {
  std::optional<std::string> text = value.stringValue();
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// --- The windows file. -------------------------------------------------------

base::Status readJson(const base::JsonValue& json, SafariDriver::Saved& saved) {
  return json.fields().read("pid", saved.pid).read("windows", saved.windows).status();
}

nlohmann::json writeJson(const SafariDriver::Saved& saved) {
  return base::JsonFieldWriter().write("pid", saved.pid).write("windows", saved.windows).json();
}

void SafariDriver::restore() {
  base::Result<std::optional<std::string>> text = base::readFileIfPresent(saveURL_, maxFileBytes);
  if (!text.ok() || !text.value()) return;
  base::Result<Saved> saved = base::decodeJson<Saved>(*text.value());
  if (!saved.ok()) return;
  const std::optional<std::int32_t> pid = safari_.runningPID();
  if (!pid || *pid != saved->pid) return;
  // The file is outside input: a key that may not stand as one names no
  // window of ours.
  windows_.clear();
  for (const auto& [text, id] : saved->windows) {
    if (std::optional<PageKey> key = pageKey(text)) windows_.emplace(std::move(*key), id);
  }
  safariPID_ = saved->pid;
  for (const auto& [key, id] : windows_) onEventLater(BridgeEvent{BridgeEvent::Live{key}});
}

std::map<std::string, SafariDriver::WindowID> SafariDriver::windows() const {
  std::map<std::string, WindowID> windows;
  for (const auto& [key, id] : windows_) windows.emplace(key.text(), id);
  return windows;
}

std::optional<PageKey> SafariDriver::pageKey(std::string_view text) {
  std::optional<PageKey> key = PageKey::from(text);
  if (!key) refusedLog_.refused({sidebar::RefusedInput::Kind::pageKey, std::string(text)});
  return key;
}

void SafariDriver::save() {
  const std::optional<std::int32_t> pid = safariPID_ ? safariPID_ : safari_.runningPID();
  if (!pid) return;
  base::Result<std::string> text = base::encodeJson(Saved{*pid, windows()});
  if (!text.ok()) return;
  (void)base::atomicWrite(saveURL_, text.value(), 0600);  // a failure is ignored
}

void SafariDriver::lost(const PageKey& key) {
  if (windows_.erase(key) == 0) return;
  save();
  emit(BridgeEvent{BridgeEvent::Closed{key}});
}

void SafariDriver::forgetAll() {
  // The state is reset before anything is reported, so a command sent from an
  // event handler meets a driver that has already let the old windows go.
  std::vector<PageKey> keys;
  for (const auto& [key, id] : windows_) keys.push_back(key);
  windows_.clear();
  seen_.clear();
  focusedKey_.reset();
  safariPID_.reset();
  std::error_code ignored;
  std::filesystem::remove(saveURL_, ignored);
  for (const PageKey& key : keys) emit(BridgeEvent{BridgeEvent::Closed{key}});
}

// --- Scripts. -----------------------------------------------------------------

std::optional<ScriptValue> SafariDriver::run(const std::string& source, bool isQuiet) {
  busy_ = true;
  ScriptRunner::Outcome outcome = runner_.run(source);
  busy_ = false;
  if (outcome.ok()) return std::move(outcome.value);
  if (outcome.status == ScriptRunner::Outcome::Status::failed && !isQuiet) {
    say(std::string(scriptError) + outcome.error);
  }
  return std::nullopt;
}

// --- The poll. ------------------------------------------------------------------

void SafariDriver::poll() {
  if (busy_) return;
  const std::optional<std::int32_t> pid = safari_.runningPID();
  if (!pid) {
    if (!windows_.empty()) forgetAll();
    knownPID_.reset();
    return;
  }
  if (safariPID_ && *safariPID_ != *pid) {
    forgetAll();  // the next poll starts afresh with the new process
    return;
  }
  claimNewWindows(*pid);
  if (windows_.empty()) return;

  std::vector<WindowID> ids;
  std::map<WindowID, PageKey> keyOf;
  for (const auto& [key, id] : windows_) {
    ids.push_back(id);
    keyOf.emplace(id, key);
  }
  const std::optional<ScriptValue> answer = run(SafariScripts::poll(ids), quiet);
  if (!answer) return;
  if (!pollAnswerIsWellFormed(*answer)) {
    say(std::string(unexpected) + "poll");
    return;
  }

  const int openedBefore = windowsOpened_;
  const ScriptValue& entries = answer->item(1);
  for (int i = 1; i <= entries.numberOfItems(); ++i) {
    const ScriptValue& entry = entries.item(i);
    const WindowID id = entry.item(1).int32Value();
    const auto found = keyOf.find(id);
    // An event handler may have closed the window meanwhile.
    if (found == keyOf.end() || !owns(found->second, id)) continue;
    const PageKey key = found->second;

    std::vector<std::string> addresses;
    const ScriptValue& urls = entry.item(4);
    for (int j = 1; j <= urls.numberOfItems(); ++j) {
      if (std::optional<std::string> url = string(urls.item(j)))
        addresses.push_back(std::move(*url));
    }
    if (addresses.empty()) {
      windows_.erase(key);
      seen_.erase(key);
      save();
      emit(BridgeEvent{BridgeEvent::Closed{key}});
      continue;
    }

    Seen now{string(entry.item(2)), string(entry.item(3))};
    const auto before = seen_.find(key);
    if (before == seen_.end() || before->second != now) {
      seen_[key] = now;
      emit(BridgeEvent{BridgeEvent::Updated{key, now.url, now.title, false}});
    }
    if (addresses.size() >= 2 && !paused && owns(key, id)) adoptExtraTabs(id);
  }

  // A window opened meanwhile (for an adopted tab, or by a command sent from
  // an event handler) has come in front and already reported its focus; the
  // front window read before it is stale.
  if (windowsOpened_ != openedBefore) return;

  const WindowID front = answer->item(2).int32Value();
  std::optional<PageKey> frontKey;
  if (front > 0) {
    for (const auto& [key, id] : windows_) {
      if (id == front) {
        frontKey = key;
        break;
      }
    }
  }
  if (frontKey && safari_.isFrontmost()) {
    if (frontKey != focusedKey_) {
      focusedKey_ = frontKey;
      emit(BridgeEvent{BridgeEvent::Focused{*frontKey}});
    }
  } else if (focusedKey_) {
    focusedKey_.reset();
    emit(BridgeEvent{BridgeEvent::Blurred{}});
  }
}

// {{{id, url, name, {urls}}, ...}, frontID}: anything else is an answer we do
// not understand, and acting on it could report live windows as closed.
bool SafariDriver::pollAnswerIsWellFormed(const ScriptValue& answer) const {
  using Kind = ScriptValue::Kind;
  if (answer.numberOfItems() != 2 || !answer.item(1).isList() ||
      answer.item(2).kind() != Kind::integer) {
    return false;
  }
  const ScriptValue& entries = answer.item(1);
  for (int i = 1; i <= entries.numberOfItems(); ++i) {
    const ScriptValue& entry = entries.item(i);
    if (entry.numberOfItems() != 4 || entry.item(1).kind() != Kind::integer ||
        !entry.item(4).isList()) {
      return false;
    }
  }
  return true;
}

void SafariDriver::claimNewWindows(std::int32_t pid) {
  const double now = loop_.clock().monotonic();
  if (!knownPID_ || *knownPID_ != pid) {
    knownPID_ = pid;
    known_.clear();
    settleUntil_ = now + settleSeconds;
  }
  if (!safariPID_) safariPID_ = pid;

  const std::optional<ScriptValue> list = run(SafariScripts::windowList(), quiet);
  if (!list) return;
  if (!list->isList()) {
    say(std::string(unexpected) + "window list");
    return;
  }
  std::vector<WindowID> ids;
  for (int i = 1; i <= list->numberOfItems(); ++i) {
    const std::int32_t id = list->item(i).int32Value();
    if (id > 0) ids.push_back(id);
  }
  const bool settling = now < settleUntil_;
  for (WindowID id : ids) {
    // Checked at each step: an earlier take-over, or a command sent from its
    // event, may have changed what is known and owned.
    if (known_.contains(id)) continue;
    bool owned = false;
    for (const auto& [key, window] : windows_) owned = owned || window == id;
    if (!owned) probe(id, settling);
  }
}

void SafariDriver::probe(WindowID id, bool settling) {
  // The probe never logs: a window may vanish between the list and the probe.
  busy_ = true;
  ScriptRunner::Outcome outcome = runner_.run(SafariScripts::probe(id));
  busy_ = false;
  if (!outcome.ok()) {
    known_.insert(id);
    return;
  }
  const ScriptValue& answer = outcome.value;
  if (!answer.item(1).booleanValue() || answer.item(2).int32Value() != 1) {
    known_.insert(id);
    return;
  }
  const std::optional<std::string> address = string(answer.item(3));
  // No http(s) page yet (an empty tab, say): probed again next second.
  if (!address || !safe(*address)) return;
  known_.insert(id);
  if (settling || paused) return;

  const PageKey key = newKey();
  const std::optional<std::string> title = string(answer.item(4));
  windows_[key] = id;
  seen_[key] = Seen{address, title};
  save();
  say(tookOver);
  emit(BridgeEvent{BridgeEvent::Adopted{key, std::nullopt, address, title}});
}

void SafariDriver::adoptExtraTabs(WindowID id) {
  const std::optional<ScriptValue> answer = run(SafariScripts::extraTabs(id), loud);
  if (!answer) return;
  if (!answer->isList()) {
    say(std::string(unexpected) + "extra tabs");
    return;
  }
  // The script lists the tabs last first; they reopen in the window's order.
  for (int i = answer->numberOfItems(); i >= 1; --i) {
    const ScriptValue& tab = answer->item(i);
    const std::optional<std::string> address = string(tab.item(1));
    if (!address) continue;
    const PageKey key = newKey();
    handle(BridgeCommand{BridgeCommand::Open{key.text(), *address, std::nullopt}});
    if (windows_.contains(key)) {
      emit(BridgeEvent{BridgeEvent::Adopted{key, std::nullopt, address, string(tab.item(2))}});
    }
  }
}

// --- Commands. ------------------------------------------------------------------

void SafariDriver::handle(const BridgeCommand& command) {
  const std::optional<std::int32_t> running = safari_.runningPID();
  // While a launch is pending, later commands wait behind the held ones even
  // when Safari is already up, so they still run in the order they came.
  if (!running || !waiting_.empty()) {
    hold(command);
    return;
  }
  const std::int32_t pid = *running;
  if (safariPID_ != pid) {
    forgetAll();
    safariPID_ = pid;
  }
  carryOut(command);
}

void SafariDriver::hold(const BridgeCommand& command) {
  waiting_.push_back(command);
  if (waiting_.size() != 1) return;  // a launch is already under way
  safari_.launchInBackground();
  flushTimer_ = loop_.schedule(launchWait, [this] { flushWaiting(); });
}

void SafariDriver::flushWaiting() {
  std::vector<BridgeCommand> taken = std::move(waiting_);
  waiting_.clear();
  if (!safari_.runningPID()) {
    say(didNotStart);
    return;
  }
  for (const BridgeCommand& command : taken) handle(command);
}

void SafariDriver::carryOut(const BridgeCommand& command) {
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, BridgeCommand::Open>) {
          // The page's key goes out again in the driver's events.
          if (std::optional<PageKey> key = pageKey(c.key)) open(*key, c);
        } else if constexpr (requires { c.key; }) {
          // A key that may not stand as one names no window of ours.
          const std::optional<PageKey> key = PageKey::from(c.key);
          const std::optional<WindowID> window = key ? windowOf(*key) : std::nullopt;
          if (!window) return;
          if constexpr (std::is_same_v<C, BridgeCommand::Close>) {
            windows_.erase(*key);
            save();
            (void)run(SafariScripts::close(*window), loud);  // the key is gone either way
          } else if constexpr (std::is_same_v<C, BridgeCommand::Navigate>) {
            if (c.action == sidebar::NavAction::reload) {
              if (!run(SafariScripts::reload(*window), loud)) lost(*key);
            } else {
              say(backForward());
            }
          } else if constexpr (std::is_same_v<C, BridgeCommand::Go>) {
            if (!safe(c.url)) return;
            if (!run(SafariScripts::go(*window, c.url), loud)) lost(*key);
          } else if constexpr (std::is_same_v<C, BridgeCommand::Place>) {
            if (!run(SafariScripts::place(*window, c.bounds), loud)) lost(*key);
          }
        }
        // pause, resume, fit, ping and refused mean nothing to Safari.
      },
      command.command);
}

void SafariDriver::open(const PageKey& key, const BridgeCommand::Open& command) {
  if (const std::optional<WindowID> window = windowOf(key)) {
    // The page is already there: bring it forward; its address stays.
    if (!run(SafariScripts::raise(*window, command.bounds), loud)) lost(key);
    return;
  }
  if (!safe(command.url)) return;
  const std::optional<ScriptValue> answer =
      run(SafariScripts::open(command.url, command.bounds), loud);
  const std::int32_t id = answer ? answer->int32Value() : 0;
  if (id <= 0) {
    say(unidentified);
    return;
  }
  windows_[key] = id;
  ++windowsOpened_;
  save();
  focusedKey_ = key;
  emit(BridgeEvent{BridgeEvent::Live{key}});
  emit(BridgeEvent{BridgeEvent::Focused{key}});
}

std::optional<SafariDriver::WindowID> SafariDriver::windowOf(const PageKey& key) const {
  const auto found = windows_.find(key);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

bool SafariDriver::owns(const PageKey& key, WindowID id) const { return windowOf(key) == id; }

// --- Reporting. -------------------------------------------------------------------

void SafariDriver::emit(BridgeEvent event) {
  // A copy, so a handler may replace onEvent while it runs.
  if (auto callback = onEvent) callback(event);
}

void SafariDriver::onEventLater(BridgeEvent event) {
  loop_.post([alive = weak_.weak(), this, event = std::move(event)] {
    if (alive) emit(event);
  });
}

void SafariDriver::say(std::string_view text) {
  if (auto callback = log) callback(text);
}

}  // namespace app
