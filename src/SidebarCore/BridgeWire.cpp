#include "SidebarCore/BridgeWire.hpp"

#include <cstring>

#include "Base/Json.hpp"

namespace sidebar::BridgeWire {

namespace {
// Browser messages are flat; nothing they carry nests deeper than this.
constexpr base::JsonLimits messageLimits{.maxBytes = 1u << 20, .maxDepth = 16};
}  // namespace

Incoming decode(std::string_view body) {
  Incoming incoming;
  base::Result<base::JsonDocument> document = base::parseJsonObject(body, messageLimits);
  if (!document.ok()) return incoming;
  const base::JsonValue& json = document.value().root();
  incoming.event = BridgeEvent::fromJson(json, &incoming.refused);
  if (!incoming.event || !incoming.event->as<BridgeEvent::Hello>()) return incoming;
  if (std::optional<std::string> profile = json.get<std::string>("profile")) {
    incoming.helloProfile = ProfileIdentity::from(*profile);
    if (!incoming.helloProfile)
      incoming.refused = RefusedInput{RefusedInput::Kind::profileIdentity, std::move(*profile)};
  }
  return incoming;
}

std::string frame(std::string_view json) {
  auto length = static_cast<std::uint32_t>(json.size());
  std::string bytes(4 + json.size(), '\0');
  std::memcpy(bytes.data(), &length, 4);
  std::memcpy(bytes.data() + 4, json.data(), json.size());
  return bytes;
}

}  // namespace sidebar::BridgeWire
