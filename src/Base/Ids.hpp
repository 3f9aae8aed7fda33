#pragma once

// Identifiers of Spaces, folders, splits and tabs: random (version 4) UUIDs
// written in upper case, e.g. "0F8E3C2A-5B1D-4E7F-9A3B-C4D5E6F70812".
//
// newId() draws from the current generator: the system's random source, or
// whatever a test installed with ScopedIdGenerator:
//
//   base::ScopedIdGenerator ids(base::countingIds());
//   base::newId();  // "00000000-0000-4000-8000-000000000001"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace base {

using IdGenerator = std::function<std::string()>;

// A fresh id from the current generator.
std::string newId();

// A fresh id from the kernel's random source (getrandom), whatever generator
// is installed.
std::string randomId();

// The upper-case version 4 UUID made of `bytes`, with the version and variant
// bits set.
std::string uuidFromBytes(std::array<std::uint8_t, 16> bytes);

// Deterministic ids for tests: valid upper-case v4 UUIDs whose last 12 digits
// count up from `first`.
IdGenerator countingIds(std::uint64_t first = 1);

// Installs `generator` as the source of newId() for the life of this object
// (the previous one comes back afterwards). For tests; main thread only.
class ScopedIdGenerator {
 public:
  explicit ScopedIdGenerator(IdGenerator generator);
  ScopedIdGenerator(const ScopedIdGenerator&) = delete;
  ScopedIdGenerator& operator=(const ScopedIdGenerator&) = delete;
  ~ScopedIdGenerator();

 private:
  IdGenerator previous_;
};

// The 8-4-4-4-12 hexadecimal form with upper-case (respectively lower-case)
// letters only. Any version is accepted: these check the form of an id that
// came from outside, not how it was made.
bool isUpperUUID(std::string_view text);
bool isLowerUUID(std::string_view text);

}  // namespace base
