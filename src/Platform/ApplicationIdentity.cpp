/*
 * Turns a window's X11 class names into an application identity, and an identity into the
 * executable that starts it, both by scanning one small table from the top. The lookups keep no
 * state and return fresh strings.
 */
#include "Platform/ApplicationIdentity.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

struct Entry {
  std::string_view windowClass;  // WM_CLASS class name, compared without case
  std::string_view identity;
  std::string_view executable;
};

// Rows may share an identity, as the two Chromium class names do. executableFor stops at the first
// match with an executable, so such rows should agree on it; an empty executable means there is
// none to report.
constexpr std::array table{
    Entry{"google-chrome", identity::chrome, "google-chrome"},
    Entry{"google-chrome-beta", identity::chromeBeta, "google-chrome-beta"},
    Entry{"google-chrome-unstable", identity::chromeDev, "google-chrome-unstable"},
    Entry{"chromium", identity::chromeForTesting, "chromium"},
    Entry{"chromium-browser", identity::chromeForTesting, "chromium"},
    Entry{"quorvel", identity::quorvel, ""},
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte in a
  // class name can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::string> applicationIdentity(std::string_view instance, std::string_view className) {
  // Chrome started with its own data folder changes its instance name
  // ("google-chrome (/tmp/profile)") but keeps its class, so the class decides.
  for (const auto& entry : table) {
    if (sameIgnoringCase(className, entry.windowClass)) return std::string(entry.identity);
  }
  // The instance is looked up only when there is no class, so ("google-chrome", "") still gives
  // "com.google.Chrome", while an unknown class is returned unchanged even if the instance matches
  // a row.
  if (className.empty()) {
    for (const auto& entry : table) {
      if (sameIgnoringCase(instance, entry.windowClass)) return std::string(entry.identity);
    }
  }
  if (!className.empty()) return std::string(className);
  if (!instance.empty()) return std::string(instance);
  return std::nullopt;
}

std::optional<std::string> executableFor(std::string_view identity) {
  for (const auto& entry : table) {
    if (entry.identity == identity && !entry.executable.empty()) return std::string(entry.executable);
  }
  return std::nullopt;
}

}  // namespace platform
