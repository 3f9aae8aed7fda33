#include "SidebarCore/BridgeEvent.hpp"

#include <cmath>
#include <string_view>

#include "Base/Json.hpp"
#include "Base/Text.hpp"

namespace sidebar {

namespace {

// One event's members as they are read. A key member that is a string but no
// page key is remembered, so the event can be refused as a whole.
struct Reader {
  const base::JsonValue& json;
  std::optional<std::string> refusedKey;

  std::optional<std::string> text(std::string_view name) const { return json.get<std::string>(name); }

  // A title or address, cut to maxTextBytes at a character boundary.
  std::optional<std::string> capped(std::string_view name) const;

  // The member `name` as a page key; none when absent, not a string, or
  // unusable (which is remembered).
  std::optional<PageKey> key(std::string_view name) {
    std::optional<std::string> raw = text(name);
    if (!raw) return std::nullopt;
    return checked(*raw);
  }

  std::optional<PageKey> checked(const std::string& raw) {
    std::optional<PageKey> key = PageKey::from(raw);
    if (!key && !refusedKey) refusedKey = raw;
    return key;
  }

  // An optional key member: a usable key, or none when absent; false when
  // present but unusable, which spoils the event.
  bool optionalKey(std::string_view name, std::optional<PageKey>& out) {
    std::optional<std::string> raw = text(name);
    if (!raw) return true;
    out = checked(*raw);
    return out.has_value();
  }
};

using Maker = std::optional<BridgeEvent> (*)(Reader&);

// Cut to at most `bytes` at a character boundary.
void cutAt(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  std::size_t end = bytes;
  // Back over the continuation bytes (10xxxxxx) of a character cut in two.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

std::optional<std::string> Reader::capped(std::string_view name) const {
  std::optional<std::string> value = text(name);
  if (value) cutAt(*value, BridgeEvent::maxTextBytes);
  return value;
}

std::optional<BridgeEvent> keyed(Reader& in, auto make) {
  std::optional<PageKey> key = in.key("key");
  if (!key) return std::nullopt;
  return BridgeEvent{make(std::move(*key))};
}

std::optional<BridgeEvent> hello(Reader& in) {
  std::string browser = in.text("browser").value_or("unknown");
  if (auto version = in.text("version")) browser += " " + *version;
  return BridgeEvent{BridgeEvent::Hello{std::move(browser)}};
}

std::optional<BridgeEvent> live(Reader& in) {
  return keyed(in, [](PageKey key) { return BridgeEvent::Live{std::move(key)}; });
}

std::optional<BridgeEvent> updated(Reader& in) {
  return keyed(in, [&](PageKey key) {
    return BridgeEvent::Updated{std::move(key), in.capped("url"), in.capped("title"),
                                in.json.get<bool>("loading").value_or(false)};
  });
}

std::optional<BridgeEvent> closed(Reader& in) {
  return keyed(in, [](PageKey key) { return BridgeEvent::Closed{std::move(key)}; });
}

std::optional<BridgeEvent> focused(Reader& in) {
  return keyed(in, [](PageKey key) { return BridgeEvent::Focused{std::move(key)}; });
}

std::optional<BridgeEvent> blurred(Reader&) { return BridgeEvent{BridgeEvent::Blurred{}}; }

std::optional<BridgeEvent> minimized(Reader& in) {
  // One element that is not a string spoils the whole list; one that is no
  // page key spoils the event.
  BridgeEvent::Minimized event;
  for (const std::string& raw : in.json.get<std::vector<std::string>>("keys").value_or(std::vector<std::string>{})) {
    std::optional<PageKey> key = in.checked(raw);
    if (!key) return std::nullopt;
    event.keys.push_back(std::move(*key));
  }
  return BridgeEvent{std::move(event)};
}

std::optional<BridgeEvent> active(Reader& in) {
  return BridgeEvent{BridgeEvent::Active{BridgeEvent::rect(in.json.member("bounds"))}};
}

std::optional<BridgeEvent> startup(Reader& in) {
  return BridgeEvent{BridgeEvent::Startup{BridgeEvent::rect(in.json.member("bounds"))}};
}

std::optional<BridgeEvent> moved(Reader& in) {
  std::optional<PageKey> key = in.key("key");
  std::optional<base::Rect> bounds = BridgeEvent::rect(in.json.member("bounds"));
  if (!key || !bounds) return std::nullopt;
  return BridgeEvent{BridgeEvent::Moved{std::move(*key), *bounds}};
}

std::optional<BridgeEvent> adopted(Reader& in) {
  std::optional<PageKey> opener;
  if (!in.optionalKey("openerKey", opener)) return std::nullopt;
  return keyed(in, [&](PageKey key) {
    return BridgeEvent::Adopted{std::move(key), std::move(opener), in.capped("url"), in.capped("title")};
  });
}

std::optional<BridgeEvent> error(Reader& in) {
  std::optional<PageKey> key;
  if (!in.optionalKey("key", key)) return std::nullopt;
  return BridgeEvent{BridgeEvent::Error{std::move(key), in.text("message").value_or("")}};
}

// The names are compared exactly, in this order.
constexpr std::pair<std::string_view, Maker> makers[] = {
    {"hello", hello},     {"live", live},       {"updated", updated}, {"closed", closed},
    {"focused", focused}, {"blurred", blurred}, {"minimized", minimized}, {"active", active},
    {"startup", startup}, {"moved", moved},     {"adopted", adopted}, {"error", error},
};

}  // namespace

std::optional<BridgeEvent> BridgeEvent::fromJson(const base::JsonValue& object,
                                                 std::optional<RefusedInput>* refused) {
  std::optional<std::string> type = object.get<std::string>("type");
  if (!type) return std::nullopt;
  for (const auto& [name, make] : makers) {
    if (name != *type) continue;
    Reader in{object, std::nullopt};
    std::optional<BridgeEvent> event = make(in);
    if (!in.refusedKey) return event;
    if (refused) *refused = RefusedInput{RefusedInput::Kind::pageKey, std::move(*in.refusedKey)};
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> BridgeEvent::Hello::name() const {
  std::string_view text = browser;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') continue;
    if (i + 1 == text.size() || (text[i + 1] >= '0' && text[i + 1] <= '9')) {
      text = text.substr(0, i);
      break;
    }
  }
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) kept.push_back(c);
  }
  std::string name = base::trimmedWhitespaceAndNewlines(kept);
  cutAt(name, maxNameBytes);
  name = base::trimmedWhitespaceAndNewlines(name);
  if (name.empty() || name == "unknown") return std::nullopt;
  return name;
}

std::optional<base::Rect> BridgeEvent::rect(const std::optional<base::JsonValue>& value) {
  if (!value || !value->isObject()) return std::nullopt;
  auto number = [&](std::string_view key) -> std::optional<double> {
    std::optional<base::JsonValue> member = value->member(key);
    if (!member || member->type() != base::JsonValue::Type::number) return std::nullopt;
    std::optional<double> n = member->as<double>();
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
  };
  auto left = number("left");
  auto top = number("top");
  auto width = number("width");
  auto height = number("height");
  if (!left || !top || !width || !height) return std::nullopt;
  if (*width <= 0 || *height <= 0) return std::nullopt;
  return base::Rect{*left, *top, *width, *height};
}

}  // namespace sidebar
