#pragma once

// A browser profile that Spaces and favorites belong to. Identified by `key`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/BrowserKind.hpp"

namespace sidebar {

struct Profile {
  // "Default", "Safari", or a key made for a Chrome profile.
  std::string key;
  std::string name;
  // "chrome" or "safari", as stored; kept as read, whatever it holds.
  std::string browser;
  // The identity of the browser extension bound to the profile.
  std::optional<std::string> extensionID;
  // The Chrome profile folder the profile is tied to.
  std::optional<std::string> chromeFolder;

  const std::string& id() const { return key; }
  // The browser it belongs to; none for a stored text that names neither.
  std::optional<BrowserKind> browserKind() const { return browserKindNamed(browser); }

  bool operator==(const Profile&) const = default;
};

// JSON: "key", "name", "browser", "extensionID" (optional), "chromeFolder"
// (optional).
base::Status readJson(const base::JsonValue& json, Profile& profile);
nlohmann::json writeJson(const Profile& profile);
void writeJson(base::JsonStream& out, const Profile& profile);

}  // namespace sidebar

template <>
struct std::hash<sidebar::Profile> {
  std::size_t operator()(const sidebar::Profile& profile) const;
};
