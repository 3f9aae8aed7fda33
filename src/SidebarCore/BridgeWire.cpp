#include "SidebarCore/BridgeWire.hpp"

#include <cstring>
#include <type_traits>
#include <vector>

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
  std::optional<BridgeEvent> event = BridgeEvent::fromJson(json);
  if (!event) return std::nullopt;
  Incoming incoming{std::move(*event), std::nullopt};
  if (incoming.event.as<BridgeEvent::Hello>()) incoming.helloProfile = json.get<std::string>("profile");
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

bool isPageKey(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return false;
    if ((byte & 0xC0) != 0x80) ++characters;  // count lead bytes only
  }
  return characters >= 1 && characters <= 128;
}

std::optional<std::string> unusableKey(const BridgeEvent& event) {
  std::vector<const std::string*> keys;
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (requires { payload.key; }) {
          if constexpr (std::is_same_v<decltype(payload.key), std::string>)
            keys.push_back(&payload.key);
          else if (payload.key)
            keys.push_back(&*payload.key);
        }
        if constexpr (std::is_same_v<T, BridgeEvent::Adopted>) {
          if (payload.openerKey) keys.push_back(&*payload.openerKey);
        }
        if constexpr (std::is_same_v<T, BridgeEvent::Minimized>) {
          for (const std::string& key : payload.keys) keys.push_back(&key);
        }
      },
      event.event);
  for (const std::string* key : keys)
    if (!isPageKey(*key)) return *key;
  return std::nullopt;
}

}  // namespace sidebar::BridgeWire
