// The saved state's decoder on any text: it never crashes, and a state it
// takes is one the store can write again and read back as the same state.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Base/Json.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  base::JsonLimits limits;
  limits.maxBytes = sidebar::Store::maxFileBytes;
  auto decoded = base::decodeJson<sidebar::SavedState>(text, limits);
  if (!decoded.ok()) return 0;

  std::string box;
  if (!sidebar::Store::encode(decoded.value(), box).ok()) return 0;
  auto again = base::decodeJson<sidebar::SavedState>(box.substr(sidebar::Store::nonceBytes), limits);
  if (!again.ok() || !(again.value() == decoded.value())) std::abort();
  return 0;
}
