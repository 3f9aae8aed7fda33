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

  // The stored bytes; fails only on a number that is not finite.
  base::Result<std::string> encode() const;
  static base::Result<SavedSidebars> decode(std::string_view bytes);
};

base::Status readJson(const base::JsonValue& json, SavedSidebars::Window& window);
base::Status readJson(const base::JsonValue& json, SavedSidebars& saved);
nlohmann::json writeJson(const SavedSidebars::Window& window);
nlohmann::json writeJson(const SavedSidebars& saved);

}  // namespace app
