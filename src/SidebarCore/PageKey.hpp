#pragma once

// The key a browser gives one of its page windows. Keys come from outside
// (the extension, the Safari driver's file), so one is made only through the
// checked factory, where the input enters; everything past that point holds a
// PageKey and trusts it. There is no way back to a raw string but text().

#include <compare>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace sidebar {

class PageKey {
 public:
  // Longest key, in characters (not bytes).
  static constexpr std::size_t maxCharacters = 128;

  // The key when `text` may stand as one: 1 to 128 characters of UTF-8, none
  // of them a control character (C0, DEL or C1); otherwise none.
  static std::optional<PageKey> from(std::string_view text);

  const std::string& text() const { return text_; }

  bool operator==(const PageKey&) const = default;
  auto operator<=>(const PageKey&) const = default;

 private:
  explicit PageKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

inline std::ostream& operator<<(std::ostream& out, const PageKey& key) { return out << key.text(); }

}  // namespace sidebar
