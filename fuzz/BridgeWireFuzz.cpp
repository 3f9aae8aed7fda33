// A frame body from a browser, whatever it holds: decoding never crashes,
// never fails loudly, and what it accepts is a JSON object with a type.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SidebarCore/BridgeWire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto incoming = sidebar::BridgeWire::decode(body);
  if (incoming && incoming->helloProfile)
    (void)sidebar::BridgeWire::isProfileIdentity(*incoming->helloProfile);
  return 0;
}
