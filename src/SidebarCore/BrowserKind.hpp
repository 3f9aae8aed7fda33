#pragma once

// Which browser something belongs to: a profile, a Space's pages, the
// connection an event came through. Chrome stands for every Chromium-family
// browser that runs our extension; Safari for the Safari driver.

#include <optional>
#include <string_view>

namespace sidebar {

enum class BrowserKind { chrome, safari };

// The stored spelling: "chrome" or "safari".
constexpr std::string_view browserKindName(BrowserKind kind) {
  return kind == BrowserKind::safari ? "safari" : "chrome";
}

// The kind a stored spelling names; none for any other text.
constexpr std::optional<BrowserKind> browserKindNamed(std::string_view text) {
  if (text == "chrome") return BrowserKind::chrome;
  if (text == "safari") return BrowserKind::safari;
  return std::nullopt;
}

}  // namespace sidebar
