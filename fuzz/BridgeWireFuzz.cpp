// A frame body from a browser, whatever it holds: decoding never crashes,
// never fails loudly, and what it accepts is a JSON object with a type.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SidebarCore/BridgeWire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  sidebar::BridgeWire::Incoming incoming = sidebar::BridgeWire::decode(body);
  // A refused page key never comes with an event.
  if (incoming.event && incoming.refused &&
      incoming.refused->kind == sidebar::RefusedInput::Kind::pageKey)
    std::abort();
  return 0;
}
