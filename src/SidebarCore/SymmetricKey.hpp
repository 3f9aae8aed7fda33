#pragma once

// The 256-bit key that seals the saved state. It is made at run time (random,
// or taken over from an earlier key file) and lives only in the key store or
// the key file; it is never logged.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "Base/Result.hpp"

namespace sidebar {

struct SymmetricKey {
  static constexpr std::size_t size = 32;

  std::array<unsigned char, size> bytes{};

  // Fresh bytes from the system's random source.
  static base::Result<SymmetricKey> random();
  // The key made of exactly `size` bytes; nothing for any other length.
  static std::optional<SymmetricKey> fromBytes(std::string_view raw);

  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }

  bool operator==(const SymmetricKey&) const = default;
};

}  // namespace sidebar
