#pragma once

// The identity a Chrome profile's extension announces in its "hello": a
// lower-case UUID. It comes from a peer, so one is made only through the
// checked factory, where the hello is read; the server binds it to the
// connection and the controller trusts it. There is no way back to a raw
// string but text().

#include <compare>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace sidebar {

class ProfileIdentity {
 public:
  // The identity when `text` is a UUID in lower case (8-4-4-4-12 hexadecimal
  // digits); otherwise none.
  static std::optional<ProfileIdentity> from(std::string_view text);

  const std::string& text() const { return text_; }

  bool operator==(const ProfileIdentity&) const = default;
  auto operator<=>(const ProfileIdentity&) const = default;

 private:
  explicit ProfileIdentity(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The text of an identity that may be absent, for the places that keep
// identities as the saved profiles do.
std::optional<std::string> textOf(const std::optional<ProfileIdentity>& identity);

inline std::ostream& operator<<(std::ostream& out, const ProfileIdentity& identity) {
  return out << identity.text();
}

}  // namespace sidebar
