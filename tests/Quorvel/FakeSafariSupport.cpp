/*
 * Matches an incoming script text against whole-script regular expressions and carries out the
 * matching one's effect on an in-memory list of windows. run records the text, gives the intercept
 * hook first say, refuses while no process is running and otherwise hands over to answer, which
 * tries the patterns in turn and reads ids, addresses and bounds from their capture groups. The
 * group numbers in answer follow the parentheses in the patterns, so the two have to change
 * together. Process, launch and user actions work on the same window list, whose first element is
 * the front window.
 */
#include "Quorvel/FakeSafari.hpp"

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <utility>

namespace testsupport {

namespace {

using app::ScriptValue;
using Outcome = app::ScriptRunner::Outcome;

// A pattern for a whole script: its lines joined by line feeds.
std::regex script(std::initializer_list<const char*> lines) {
  std::string pattern;
  for (const char* line : lines) {
    // The separator is the regex escape for a line feed, put between lines and not after the last,
    // so a script with a trailing line feed does not match.
    if (!pattern.empty()) pattern += "\\n";
    pattern += line;
  }
  return std::regex(pattern);
}

// The inside of a string literal, with the language's escapes read; none
// when it holds an escape the language does not know.
std::optional<std::string> unescaped(const std::string& literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\') {
      out += literal[i];
      continue;
    }
    // Steps from the backslash to the character it escapes. A backslash at the very end has
    // nothing to escape, so the literal is rejected.
    if (++i == literal.size()) return std::nullopt;
    switch (literal[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// LITERAL adds one capture group and BOX four, which shifts the numbers of the groups after them.
// LITERAL takes a backslash together with the character behind it, so an escaped quote does not
// end the literal, and the captured text still holds its escapes for unescaped to read.
#define LITERAL R"X("((?:[^"\\]|\\[^\n])*)")X"
#define BOX R"(\{(-?\d+), (-?\d+), (-?\d+), (-?\d+)\})"

const std::regex windowListScript(R"(tell application "Safari" to get id of every window)");

const std::regex probeScript = script({
    R"(tell application "Safari")",
    R"(  set w to window id (\d+))",
    R"(  if not \(visible of w\) then return \{false, 0, "", ""\})",
    R"(  return \{true, count of tabs of w, URL of tab 1 of w, name of tab 1 of w\})",
    R"(end tell)",
});

// Group 1 is the whole id list, such as "12, 15", and it may be empty, so polling no windows still
// matches.
const std::regex pollScript = script({
    R"(tell application "Safari")",
    R"(  set res to \{\})",
    R"(  repeat with r in \{((?:\d+(?:, \d+)*)?)\})",
    R"(    set wid to contents of r)",
    R"(    try)",
    R"(      set w to window id wid)",
    R"(      set end of res to \{wid, URL of tab 1 of w, name of tab 1 of w, URL of every tab of w\})",
    R"(    on error)",
    R"(      set end of res to \{wid, "", "", \{\}\})",
    R"(    end try)",
    R"(  end repeat)",
    R"(  set fr to 0)",
    R"(  try)",
    R"(    set fr to id of window 1)",
    R"(  end try)",
    R"(  return \{res, fr\})",
    R"(end tell)",
});

const std::regex extraTabsScript = script({
    R"(tell application "Safari")",
    R"(  set out to \{\})",
    R"(  set w to window id (\d+))",
    R"(  set n to count of tabs of w)",
    R"(  repeat with i from n to 2 by -1)",
    R"(    set u to URL of tab i of w)",
    R"(    if u starts with "http://" or u starts with "https://" then)",
    R"(      set end of out to \{u, name of tab i of w\})",
    R"(      close tab i of w)",
    R"(    end if)",
    R"(  end repeat)",
    R"(  return out)",
    R"(end tell)",
});

// Group 1 is the address and groups 2 to 5 are the bounds. The bounds statement is optional but
// its line is not: without bounds the script must still have a line of two spaces there.
const std::regex openScript = script({
    R"(tell application "Safari")",
    R"(  set oldIDs to id of every window)",
    "  make new document with properties \\{URL:" LITERAL "\\}",
    R"(  set newIDs to \{\})",
    R"(  set nowIDs to id of every window)",
    R"(  repeat with i in nowIDs)",
    R"(    if oldIDs does not contain \(contents of i\) then set end of newIDs to \(contents of i\))",
    R"(  end repeat)",
    R"(  if \(count of newIDs\) is not 1 then return -1)",
    R"(  set w to item 1 of newIDs)",
    "  (?:set bounds of window id w to " BOX ")?",
    R"(  activate)",
    R"(  return w)",
    R"(end tell)",
});

// Group 1 is the window to place, groups 2 to 5 its bounds and group 6 the window to raise. The
// last keeps number 6 even when the bounds statement is absent and groups 1 to 5 are unmatched.
const std::regex raiseScript = script({
    R"(tell application "Safari")",
    "  (?:set bounds of window id (\\d+) to " BOX ")?",
    R"(  set index of window id (\d+) to 1)",
    R"(  activate)",
    R"(end tell)",
});

const std::regex closeScript = script({
    R"(tell application "Safari")",
    R"(  if \(count of tabs of window id (\d+)\) is 1 then close window id (\d+))",
    R"(end tell)",
});

const std::regex reloadScript(
    R"(tell application "Safari" to tell tab 1 of window id (\d+) to set URL to \(get URL\))");
const std::regex goScript(
    "tell application \"Safari\" to set URL of tab 1 of window id (\\d+) to " LITERAL);
const std::regex placeScript(
    "tell application \"Safari\" to set bounds of window id (\\d+) to " BOX);

// Expects a group that took part in the match: an unmatched one yields an empty string, on which
// stoll throws.
std::int64_t number(const std::ssub_match& match) { return std::stoll(match.str()); }

// A tab without an address gives a default-constructed value, which keeps it apart from a tab
// whose address is an empty text.
ScriptValue urlValue(const std::optional<std::string>& url) {
  return url ? ScriptValue::text(*url) : ScriptValue();
}

Outcome noWindow(std::int64_t id) {
  return Outcome::failed("Safari got an error: Can\u2019t get window id " + std::to_string(id) +
                         ".");
}

}  // namespace

// Window ids are not reset along with the list, so an id remembered from an earlier process cannot
// name a window of the new one.
void FakeSafari::start() {
  pid_ = nextPID_++;
  windows.clear();
}

void FakeSafari::quit() {
  pid_.reset();
  windows.clear();
  frontmost = false;
}

// The request is counted even when Safari is already running or is set not to start, so a test can
// tell asking from starting.
void FakeSafari::launchInBackground() {
  ++launches;
  if (startsWhenLaunched && !running()) start();
}

FakeSafari::WindowID FakeSafari::userOpens(std::vector<Tab> tabs, bool visible) {
  const WindowID id = newWindow(std::move(tabs));
  // newWindow inserts at the front, so front() is the window just made.
  windows.front().visible = visible;
  return id;
}

// The pointer goes into the vector, so opening, closing or reordering windows makes it stale; look
// the window up again afterwards.
FakeSafari::Window* FakeSafari::window(WindowID id) {
  for (Window& w : windows) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

FakeSafari::WindowID FakeSafari::newWindow(std::vector<Tab> tabs) {
  Window w;
  w.id = nextWindow_++;
  w.tabs = std::move(tabs);
  windows.insert(windows.begin(), std::move(w));
  return windows.front().id;
}

void FakeSafari::toFront(WindowID id) {
  const auto found =
      std::find_if(windows.begin(), windows.end(), [&](const Window& w) { return w.id == id; });
  // Moves the one window forward and keeps the order of the rest: with A, B, C and C found, the
  // result is C, A, B.
  if (found != windows.end()) std::rotate(windows.begin(), found, found + 1);
}

std::string FakeSafari::titleFor(const std::string& url) const {
  const auto found = titles.find(url);
  return found != titles.end() ? found->second : url;
}

Outcome FakeSafari::run(std::string_view text) {
  scripts.emplace_back(text);
  // Asked before the running check, so a test can script an answer even while Safari is not
  // running.
  if (intercept) {
    if (std::optional<Outcome> replaced = intercept(text)) return *replaced;
  }
  if (!running()) return Outcome::failed("Safari got an error: Application isn\u2019t running.");
  return answer(std::string(text));
}

// The match results point into text, so it has to outlive their use; run's temporary string lasts
// until this call returns.
Outcome FakeSafari::answer(const std::string& text) {
  std::smatch m;
  if (std::regex_match(text, m, windowListScript)) {
    std::vector<ScriptValue> ids;
    for (const Window& w : windows) ids.push_back(ScriptValue::integer(w.id));
    return Outcome::done(ScriptValue::list(std::move(ids)));
  }

  if (std::regex_match(text, m, probeScript)) {
    const Window* w = window(number(m[1]));
    if (!w) return noWindow(number(m[1]));
    // Answered before the tabs are looked at, as in the script, so a hidden window without tabs is
    // not an error.
    if (!w->visible) {
      return Outcome::done(ScriptValue::list({ScriptValue::boolean(false), ScriptValue::integer(0),
                                              ScriptValue::text(""), ScriptValue::text("")}));
    }
    if (w->tabs.empty()) return Outcome::failed("Safari got an error: Can\u2019t get tab 1.");
    return Outcome::done(
        ScriptValue::list({ScriptValue::boolean(true),
                           ScriptValue::integer(static_cast<std::int64_t>(w->tabs.size())),
                           urlValue(w->tabs[0].url), ScriptValue::text(w->tabs[0].name)}));
  }

  if (std::regex_match(text, m, pollScript)) {
    std::vector<ScriptValue> res;
    const std::string list = m[1].str();
    std::size_t at = 0;
    while (at < list.size()) {
      // For "12, 15" the first pass finds the comma at 2, reads 12 and moves to 4; the second
      // finds none, so min gives the length 6, reads 15 and moves to 8, which ends the loop.
      const std::size_t end = std::min(list.find(", ", at), list.size());
      const WindowID id = std::stoll(list.substr(at, end - at));
      at = end + 2;
      const Window* w = window(id);
      // Mirrors the script's on error branch: a missing window gets an empty entry instead of
      // failing the poll, so the answer has one entry per id asked for, in the same order.
      if (!w || w->tabs.empty()) {
        res.push_back(ScriptValue::list({ScriptValue::integer(id), ScriptValue::text(""),
                                         ScriptValue::text(""), ScriptValue::list({})}));
        continue;
      }
      std::vector<ScriptValue> urls;
      for (const Tab& tab : w->tabs) urls.push_back(urlValue(tab.url));
      res.push_back(ScriptValue::list({ScriptValue::integer(id), urlValue(w->tabs[0].url),
                                       ScriptValue::text(w->tabs[0].name),
                                       ScriptValue::list(std::move(urls))}));
    }
    const WindowID front = windows.empty() ? 0 : windows.front().id;
    return Outcome::done(
        ScriptValue::list({ScriptValue::list(std::move(res)), ScriptValue::integer(front)}));
  }

  if (std::regex_match(text, m, extraTabsScript)) {
    Window* w = window(number(m[1]));
    if (!w) return noWindow(number(m[1]));
    std::vector<ScriptValue> out;
    // Runs from the last tab down to the second, so erasing one does not shift those still to be
    // visited. Three web tabs a, b, c give c, then b, and leave a.
    for (std::size_t i = w->tabs.size(); i >= 2; --i) {
      const Tab tab = w->tabs[i - 1];
      if (tab.url && (tab.url->starts_with("http://") || tab.url->starts_with("https://"))) {
        out.push_back(
            ScriptValue::list({ScriptValue::text(*tab.url), ScriptValue::text(tab.name)}));
        w->tabs.erase(w->tabs.begin() + static_cast<std::ptrdiff_t>(i - 1));
      }
    }
    return Outcome::done(ScriptValue::list(std::move(out)));
  }

  if (std::regex_match(text, m, openScript)) {
    const std::optional<std::string> url = unescaped(m[1].str());
    if (!url) return Outcome::failed("Syntax Error: unknown escape in a string literal");
    std::vector<WindowID> made;
    for (int i = 0; i < windowsPerDocument; ++i)
      made.push_back(newWindow({Tab{*url, titleFor(*url)}}));
    // The script returns before placing or activating here, so bounds and frontmost stay
    // untouched, while two windows made remain open.
    if (made.size() != 1) return Outcome::done(ScriptValue::integer(-1));
    if (m[2].matched)
      window(made[0])->bounds = {number(m[2]), number(m[3]), number(m[4]), number(m[5])};
    frontmost = true;
    return Outcome::done(ScriptValue::integer(made[0]));
  }

  if (std::regex_match(text, m, raiseScript)) {
    if (m[1].matched) {
      Window* placed = window(number(m[1]));
      if (!placed) return noWindow(number(m[1]));
      placed->bounds = {number(m[2]), number(m[3]), number(m[4]), number(m[5])};
    }
    // Checked after the placing, as the script's statements run in that order: new bounds stay
    // even if the window to raise is missing.
    if (!window(number(m[6]))) return noWindow(number(m[6]));
    toFront(number(m[6]));
    frontmost = true;
    return Outcome::done(ScriptValue());
  }

  if (std::regex_match(text, m, closeScript)) {
    const Window* w = window(number(m[1]));
    if (!w) return noWindow(number(m[1]));
    // A window with several tabs stays open, and the script still succeeds.
    if (w->tabs.size() == 1) {
      const WindowID id = number(m[2]);
      std::erase_if(windows, [&](const Window& each) { return each.id == id; });
    }
    return Outcome::done(ScriptValue());
  }

  if (std::regex_match(text, m, reloadScript)) {
    Window* w = window(number(m[1]));
    if (!w) return noWindow(number(m[1]));
    // Only the count changes; address and title stay as they were.
    ++w->reloads;
    return Outcome::done(ScriptValue());
  }

  if (std::regex_match(text, m, goScript)) {
    Window* w = window(number(m[1]));
    if (!w) return noWindow(number(m[1]));
    const std::optional<std::string> url = unescaped(m[2].str());
    if (!url) return Outcome::failed("Syntax Error: unknown escape in a string literal");
    // Replaces the first tab and leaves the others. The window must have a tab, since at(0) throws
    // on an empty list.
    w->tabs.at(0) = Tab{*url, titleFor(*url)};
    return Outcome::done(ScriptValue());
  }

  if (std::regex_match(text, m, placeScript)) {
    Window* w = window(number(m[1]));
    if (!w) return noWindow(number(m[1]));
    w->bounds = {number(m[2]), number(m[3]), number(m[4]), number(m[5])};
    return Outcome::done(ScriptValue());
  }

  return Outcome::failed("Syntax Error: the script is not one Safari was expected to receive");
}

}  // namespace testsupport
