/*
 * Makes ids by filling 16 bytes from a generator kept for each thread, which is seeded once from
 * the system's random device and needs no lock.
 */
#pragma once

// Stand-in until Base/Ids.hpp lands: a random upper-case version 4 UUID.

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace sidebar::standin {

inline std::string newId() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  std::array<std::uint8_t, 16> bytes{};
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(engine());
  // Version and variant bits overwrite random ones: in byte 6, 0xAB becomes 0x4B; in byte 8, 0xFF
  // becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace sidebar::standin
