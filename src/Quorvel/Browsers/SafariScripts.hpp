#pragma once

// The texts of the scripts the Safari driver sends. Each is a few lines joined
// by single line feeds, without one after the last line; the leading blanks
// belong to the text. Window ids are written in decimal.
//
// Addresses are always put into a script through quoted(), inside a string
// literal, so no address can change what a script does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"

namespace app {

struct SafariScripts {
  using WindowID = std::int64_t;

  // The owned windows' first tabs and all their tabs' addresses, and the id
  // of the front window: {{{id, url, name, {urls}}, ...}, frontID}.
  static std::string poll(const std::vector<WindowID>& ids);
  // The ids of every window: {id, ...}.
  static std::string windowList();
  // {visible, number of tabs, url of tab 1, name of tab 1} of one window.
  static std::string probe(WindowID id);
  // Closes every http(s) tab after the first and lists them, last first:
  // {{url, name}, ...}.
  static std::string extraTabs(WindowID id);

  // A new window on `address`, placed at `bounds` when given; the id of the
  // one new window, or -1 when not exactly one appeared.
  static std::string open(std::string_view address, const std::optional<base::Rect>& bounds);
  // Brings a window to the front, placing it first when `bounds` are given.
  static std::string raise(WindowID id, const std::optional<base::Rect>& bounds);
  // Closes a window when it has exactly one tab.
  static std::string close(WindowID id);
  static std::string reload(WindowID id);
  static std::string go(WindowID id, std::string_view address);
  static std::string place(WindowID id, const base::Rect& bounds);

  // Safari's bounds text "{left, top, right, bottom}" of a browser rectangle
  // (origin at the top left, y down): each number with its fraction dropped
  // (toward zero). Values beyond the 32-bit range are clamped to it and a
  // value that is not a number counts as 0, so the text is always four
  // integers.
  static std::string box(const base::Rect& rect);
  // `address` ready for the inside of a string literal: every backslash
  // doubled, then every double quote mark preceded by a backslash.
  static std::string quoted(std::string_view address);
};

}  // namespace app
