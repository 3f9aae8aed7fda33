#pragma once

// Page keys and profile identities as tests write them: text the test knows
// to be usable, made through the checked factories. A text that is not usable
// stops the test program, as a mistake in the test.

#include <optional>
#include <string>
#include <string_view>

#include "Base/Check.hpp"
#include "SidebarCore/PageKey.hpp"
#include "SidebarCore/ProfileIdentity.hpp"

namespace testsupport {

inline sidebar::PageKey pageKey(std::string_view text) {
  std::optional<sidebar::PageKey> key = sidebar::PageKey::from(text);
  QV_CHECK(key);
  return *key;
}

inline sidebar::ProfileIdentity profileIdentity(const std::string& text) {
  std::optional<sidebar::ProfileIdentity> identity = sidebar::ProfileIdentity::from(text);
  QV_CHECK(identity);
  return *identity;
}

// An identity that may be absent.
inline std::optional<sidebar::ProfileIdentity> profileIdentity(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return profileIdentity(*text);
}

}  // namespace testsupport
