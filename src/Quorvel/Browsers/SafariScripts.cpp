/*
 * Builds AppleScript source for Safari as plain text; nothing is run here and no state is kept
 * between calls. Each builder sets decimal window ids, box() rectangles and quoted() addresses
 * into fixed wording, and the longer scripts are joined by lines(). Page reads and loads go to tab
 * 1 of a window, while extraTabs() works on the tabs after it.
 */
#include "Quorvel/Browsers/SafariScripts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace app {

namespace {

std::string lines(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& line : parts) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

std::string number(SafariScripts::WindowID id) { return std::to_string(id); }

std::int64_t whole(double value) {
  // Tested first because clamp would hand a NaN on, and converting one to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  // Clamping before the cast keeps the value representable: 1e12 gives 2147483647, and -3.7 gives
  // -3.
  return static_cast<std::int64_t>(std::trunc(std::clamp(value, low, high)));
}

}  // namespace

std::string SafariScripts::poll(const std::vector<WindowID>& ids) {
  std::string list;
  for (WindowID id : ids) {
    if (!list.empty()) list += ", ";
    list += number(id);
  }
  // Each id has its own try block, so a window that cannot be read still yields a row, with its id
  // and empty fields, and the loop goes on. With no ids the loop runs over {} and res stays empty.
  // fr keeps its 0 when there is no window 1.
  return lines({
      "tell application \"Safari\"",
      "  set res to {}",
      "  repeat with r in {" + list + "}",
      "    set wid to contents of r",
      "    try",
      "      set w to window id wid",
      "      set end of res to {wid, URL of tab 1 of w, name of tab 1 of w, URL of every tab of w}",
      "    on error",
      "      set end of res to {wid, \"\", \"\", {}}",
      "    end try",
      "  end repeat",
      "  set fr to 0",
      "  try",
      "    set fr to id of window 1",
      "  end try",
      "  return {res, fr}",
      "end tell",
  });
}

std::string SafariScripts::windowList() {
  return "tell application \"Safari\" to get id of every window";
}

std::string SafariScripts::probe(WindowID id) {
  return lines({
      "tell application \"Safari\"",
      "  set w to window id " + number(id),
      "  if not (visible of w) then return {false, 0, \"\", \"\"}",
      "  return {true, count of tabs of w, URL of tab 1 of w, name of tab 1 of w}",
      "end tell",
  });
}

std::string SafariScripts::extraTabs(WindowID id) {
  // Counting down matters: closing tab i renumbers only the tabs after it, which were already
  // visited. Address and name are read before the close, since tab i means another tab, or none,
  // afterwards.
  return lines({
      "tell application \"Safari\"",
      "  set out to {}",
      "  set w to window id " + number(id),
      "  set n to count of tabs of w",
      "  repeat with i from n to 2 by -1",
      "    set u to URL of tab i of w",
      "    if u starts with \"http://\" or u starts with \"https://\" then",
      "      set end of out to {u, name of tab i of w}",
      "      close tab i of w",
      "    end if",
      "  end repeat",
      "  return out",
      "end tell",
  });
}

std::string SafariScripts::open(std::string_view address, const std::optional<base::Rect>& bounds) {
  // The new window is found by comparing the window ids before and after the document is made.
  // With 4 and 9 before and 4, 9 and 12 after, the result is 12. The count check returns -1 ahead
  // of the bounds and activate lines, so neither runs then.
  return lines({
      "tell application \"Safari\"",
      "  set oldIDs to id of every window",
      "  make new document with properties {URL:\"" + quoted(address) + "\"}",
      "  set newIDs to {}",
      "  set nowIDs to id of every window",
      "  repeat with i in nowIDs",
      "    if oldIDs does not contain (contents of i) then set end of newIDs to (contents of i)",
      "  end repeat",
      "  if (count of newIDs) is not 1 then return -1",
      "  set w to item 1 of newIDs",
      "  " + (bounds ? "set bounds of window id w to " + box(*bounds) : std::string()),
      "  activate",
      "  return w",
      "end tell",
  });
}

std::string SafariScripts::raise(WindowID id, const std::optional<base::Rect>& bounds) {
  // Without bounds this line is only its two blanks, which AppleScript skips.
  return lines({
      "tell application \"Safari\"",
      "  " + (bounds ? "set bounds of window id " + number(id) + " to " + box(*bounds)
                     : std::string()),
      "  set index of window id " + number(id) + " to 1",
      "  activate",
      "end tell",
  });
}

std::string SafariScripts::close(WindowID id) {
  // The count is taken in the same script as the close, so no second round trip lies between them.
  return lines({
      "tell application \"Safari\"",
      "  if (count of tabs of window id " + number(id) + ") is 1 then close window id " +
          number(id),
      "end tell",
  });
}

std::string SafariScripts::reload(WindowID id) {
  // Assigning the tab its own address makes it load again.
  return "tell application \"Safari\" to tell tab 1 of window id " + number(id) +
         " to set URL to (get URL)";
}

std::string SafariScripts::go(WindowID id, std::string_view address) {
  return "tell application \"Safari\" to set URL of tab 1 of window id " + number(id) + " to \"" +
         quoted(address) + "\"";
}

std::string SafariScripts::place(WindowID id, const base::Rect& bounds) {
  return "tell application \"Safari\" to set bounds of window id " + number(id) + " to " +
         box(bounds);
}

std::string SafariScripts::box(const base::Rect& rect) {
  // Ordering each pair puts left before right and top before bottom. Edges 10.9 and 300.2 across,
  // 0 and 50.5 down, give "{10, 0, 300, 50}".
  const double x0 = std::min(rect.minX(), rect.maxX());
  const double x1 = std::max(rect.minX(), rect.maxX());
  const double y0 = std::min(rect.minY(), rect.maxY());
  const double y1 = std::max(rect.minY(), rect.maxY());
  return "{" + std::to_string(whole(x0)) + ", " + std::to_string(whole(y0)) + ", " +
         std::to_string(whole(x1)) + ", " + std::to_string(whole(y1)) + "}";
}

std::string SafariScripts::quoted(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    // One pass suffices, as an added backslash is never looked at again: a"b becomes a\"b.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace app
