#pragma once

// The preferences more than one part of the application reads or writes,
// each once, with the type of value it holds: whoever reads a key reads the
// same name and knows what to expect there.

#include <cstdint>
#include <string>
#include <string_view>

namespace sidebar::preference {

template <class Value>
struct Key {
  using Type = Value;
  std::string_view name;
  constexpr operator std::string_view() const { return name; }
};

// Whether the whole sidebar is paused.
inline constexpr Key<bool> paused{"paused"};
// The name of the search engine the command bar searches with.
inline constexpr Key<std::string> searchEngine{"searchEngine"};
// After how many whole hours a Today tab goes to the archive; 0 or unset:
// never.
inline constexpr Key<std::int64_t> archiveAfterHours{"archiveAfterHours"};
// The Library section shown last.
inline constexpr Key<std::string> librarySection{"librarySection"};

}  // namespace sidebar::preference
