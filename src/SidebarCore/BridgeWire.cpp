#include "SidebarCore/BridgeWire.hpp"

#include <cstring>

#include "Base/Json.hpp"

namespace sidebar::BridgeWire {

namespace {
// Browser messages are flat; nothing they carry nests deeper than this.
constexpr base::JsonLimits messageLimits{.maxBytes = 1u << 20, .maxDepth = 16};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the "\uXXXX" escape at `at`, if there is one.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return unit;
}

bool isHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `body` with each escaped surrogate that has no partner written as U+FFFD;
// none when there is no such escape. Only escapes count: a backslash that
// is itself escaped starts none.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view body) {
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    if (body[i] != '\\') continue;
    std::optional<unsigned> unit = escapedUnit(body, i);
    if (!unit) {
      ++i;  // an escaped character, a backslash included
      continue;
    }
    if (isHigh(*unit)) {
      std::optional<unsigned> next = escapedUnit(body, i + 6);
      if (next && isLow(*next)) {
        i += 11;  // a whole pair
        continue;
      }
    } else if (!isLow(*unit)) {
      i += 5;
      continue;
    }
    out.append(body.substr(copied, i - copied));
    out += "\\ufffd";
    copied = i + 6;
    changed = true;
    i += 5;
  }
  if (!changed) return std::nullopt;
  out.append(body.substr(copied));
  return out;
}
}  // namespace

Incoming decode(std::string_view body) {
  Incoming incoming;
  base::Result<base::JsonDocument> document = base::parseJsonObject(body, messageLimits);
  std::optional<std::string> mended;
  if (!document.ok() && (mended = withLoneSurrogatesReplaced(body))) {
    document = base::parseJsonObject(*mended, messageLimits);
  }
  if (!document.ok()) {
    incoming.refused = RefusedInput{RefusedInput::Kind::frame, document.message()};
    return incoming;
  }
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
