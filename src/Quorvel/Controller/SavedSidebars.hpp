#pragma once

// The arrangement of the sidebar windows as kept in the preference
// "sidebarWindows": one JSON object, stored as a data value (its UTF-8
// bytes), written after every change that matters and read once at launch.
//
//   {"windows":[{"profile":"Default","space":"…","tab":"…",
//                "frame":[[261.0,25.0],[1179.0,875.0]],"pages":["…"]}]}
//
// A frame is the page's frame in model coordinates written as two pairs, the
// origin and the size. Reading is strict: a missing "windows", a window
// without "profile" or "frame", or a value of the wrong type makes the whole
// value unreadable; other keys are ignored.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Json.hpp"

namespace app {

struct SavedSidebars {
  struct Window {
    std::string profile;
    std::optional<std::string> space;  // id of the Space the window showed
    std::optional<std::string> tab;    // id of the tab it had selected
    base::Rect frame;                  // its page's frame
    std::optional<std::vector<std::string>> pages;  // the pages it owned, ascending
    bool operator==(const Window&) const = default;
  };

  std::vector<Window> windows;
  bool operator==(const SavedSidebars&) const = default;

  // The pages worth keeping of those a window owns (`owned`, ascending):
  // those a browser shows now (`live`). A window none of whose pages is
  // shown, as before its browser has reported since the start, keeps the
  // ones it was given back at the start (`restored`), so that a quit before
  // the browsers connect forgets nothing. Any other page, such as one whose
  // browser window closed while the application was not running, is left
  // out: the preference holds what the windows hold now, not every page
  // they ever held.
  static std::vector<std::string> keptPages(const std::vector<std::string>& owned, const std::set<std::string>& live,
                                            const std::set<std::string>& restored);

  // The stored bytes; fails only on a number that is not finite.
  base::Result<std::string> encode() const;
  static base::Result<SavedSidebars> decode(std::string_view bytes);
};

base::Status readJson(const base::JsonValue& json, SavedSidebars::Window& window);
base::Status readJson(const base::JsonValue& json, SavedSidebars& saved);
nlohmann::json writeJson(const SavedSidebars::Window& window);
nlohmann::json writeJson(const SavedSidebars& saved);

}  // namespace app
