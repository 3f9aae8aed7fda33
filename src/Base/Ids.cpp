/*
 * Turns 16 bytes, random or counted, into UUID text and checks the form of ids. newId() asks one
 * process-wide generator, which ScopedIdGenerator swaps out and back; while that is empty,
 * randomId() answers.
 */
#include "Base/Ids.hpp"

#include <sys/random.h>

#include <cerrno>
#include <utility>

#include "Base/Check.hpp"

namespace base {

namespace {

IdGenerator& currentGenerator() {
  static IdGenerator generator;  // empty: the random source
  return generator;
}

bool isUUIDWith(std::string_view text, bool upper) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f')))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string uuidFromBytes(std::array<std::uint8_t, 16> bytes) {
  // Six bits in all are overwritten: 0xFF in byte 6 becomes 0x4F, and in byte 8 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

std::string randomId() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may be interrupted or give fewer bytes than asked, so each turn goes on after those
  // already filled.
  while (filled < bytes.size()) {
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    // Without a random source every id would collide; nothing sound remains.
    QV_CHECK(n > 0);
    filled += static_cast<std::size_t>(n);
  }
  return uuidFromBytes(bytes);
}

std::string newId() {
  const auto& generator = currentGenerator();
  return generator ? generator() : randomId();
}

IdGenerator countingIds(std::uint64_t first) {
  return [next = first]() mutable {
    std::array<std::uint8_t, 16> bytes{};
    std::uint64_t n = next++;
    // Stores n with its lowest byte last, so 258 ends in 000000000102. Bytes 6 and 8 stay clear of
    // the count, and only its low 48 bits are kept.
    for (int i = 15; i >= 10; --i, n >>= 8) bytes[static_cast<std::size_t>(i)] = n & 0xFF;
    return uuidFromBytes(bytes);
  };
}

ScopedIdGenerator::ScopedIdGenerator(IdGenerator generator)
    : previous_(std::exchange(currentGenerator(), std::move(generator))) {}

// Nested scopes must end in reverse order, or an older generator replaces a newer one.
ScopedIdGenerator::~ScopedIdGenerator() { currentGenerator() = std::move(previous_); }

bool isUpperUUID(std::string_view text) { return isUUIDWith(text, true); }
bool isLowerUUID(std::string_view text) { return isUUIDWith(text, false); }

}  // namespace base
