#pragma once

// The MD5 digest of some bytes, as the 32 lower-case hexadecimal digits
// other programs name files by. Not for anything that must resist an
// attacker: MD5 only names things here.
//
// Computed in process rather than through the crypto library, whose digests
// are looked up among its providers the first time (millions of
// instructions, paid on the frame that first needs a name).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

std::array<std::uint8_t, 16> md5(std::string_view bytes);

// `md5(bytes)` in lower-case hexadecimal.
std::string md5Hex(std::string_view bytes);

}  // namespace base
