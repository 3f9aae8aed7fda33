#include "SidebarCore/BridgeWire.hpp"

#include <cstring>

#include "Base/Json.hpp"

namespace sidebar::BridgeWire {

namespace {
// Browser messages are flat; nothing they carry nests deeper than this.
constexpr base::JsonLimits messageLimits{.maxBytes = 1u << 20, .maxDepth = 16};
}  // namespace

std::optional<Incoming> decode(std::string_view body) {
  base::Result<base::JsonDocument> document = base::parseJsonObject(body, messageLimits);
  if (!document.ok()) return std::nullopt;
  const base::JsonValue& json = document.value().root();
  std::optional<std::string> type = json.get<std::string>("type");
  if (!type) return std::nullopt;
  Incoming incoming{std::string(body), std::nullopt};
  if (*type == "hello") incoming.helloProfile = json.get<std::string>("profile");
  return incoming;
}

std::string frame(std::string_view json) {
  auto length = static_cast<std::uint32_t>(json.size());
  std::string bytes(4 + json.size(), '\0');
  std::memcpy(bytes.data(), &length, 4);
  std::memcpy(bytes.data() + 4, json.data(), json.size());
  return bytes;
}

bool isProfileIdentity(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace sidebar::BridgeWire
