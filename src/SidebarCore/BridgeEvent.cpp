#include "SidebarCore/BridgeEvent.hpp"

#include <cmath>
#include <string_view>

#include "Base/Json.hpp"

namespace sidebar {

namespace {

using Maker = std::optional<BridgeEvent> (*)(const base::JsonValue&);

std::optional<std::string> text(const base::JsonValue& json, std::string_view key) {
  return json.get<std::string>(key);
}

std::optional<BridgeEvent> keyed(const base::JsonValue& json, auto make) {
  std::optional<std::string> key = text(json, "key");
  if (!key) return std::nullopt;
  return BridgeEvent{make(std::move(*key))};
}

std::optional<BridgeEvent> hello(const base::JsonValue& json) {
  std::string browser = text(json, "browser").value_or("unknown");
  if (auto version = text(json, "version")) browser += " " + *version;
  return BridgeEvent{BridgeEvent::Hello{std::move(browser)}};
}

std::optional<BridgeEvent> live(const base::JsonValue& json) {
  return keyed(json, [](std::string key) { return BridgeEvent::Live{std::move(key)}; });
}

std::optional<BridgeEvent> updated(const base::JsonValue& json) {
  return keyed(json, [&](std::string key) {
    return BridgeEvent::Updated{std::move(key), text(json, "url"), text(json, "title"),
                                json.get<bool>("loading").value_or(false)};
  });
}

std::optional<BridgeEvent> closed(const base::JsonValue& json) {
  return keyed(json, [](std::string key) { return BridgeEvent::Closed{std::move(key)}; });
}

std::optional<BridgeEvent> focused(const base::JsonValue& json) {
  return keyed(json, [](std::string key) { return BridgeEvent::Focused{std::move(key)}; });
}

std::optional<BridgeEvent> blurred(const base::JsonValue&) { return BridgeEvent{BridgeEvent::Blurred{}}; }

std::optional<BridgeEvent> minimized(const base::JsonValue& json) {
  // One element that is not a string spoils the whole list.
  auto keys = json.get<std::vector<std::string>>("keys");
  return BridgeEvent{BridgeEvent::Minimized{keys.value_or(std::vector<std::string>{})}};
}

std::optional<BridgeEvent> active(const base::JsonValue& json) {
  return BridgeEvent{BridgeEvent::Active{BridgeEvent::rect(json.member("bounds"))}};
}

std::optional<BridgeEvent> startup(const base::JsonValue& json) {
  return BridgeEvent{BridgeEvent::Startup{BridgeEvent::rect(json.member("bounds"))}};
}

std::optional<BridgeEvent> moved(const base::JsonValue& json) {
  std::optional<std::string> key = text(json, "key");
  std::optional<base::Rect> bounds = BridgeEvent::rect(json.member("bounds"));
  if (!key || !bounds) return std::nullopt;
  return BridgeEvent{BridgeEvent::Moved{std::move(*key), *bounds}};
}

std::optional<BridgeEvent> adopted(const base::JsonValue& json) {
  return keyed(json, [&](std::string key) {
    return BridgeEvent::Adopted{std::move(key), text(json, "openerKey"), text(json, "url"),
                                text(json, "title")};
  });
}

std::optional<BridgeEvent> error(const base::JsonValue& json) {
  return BridgeEvent{BridgeEvent::Error{text(json, "key"), text(json, "message").value_or("")}};
}

// The names are compared exactly, in this order.
constexpr std::pair<std::string_view, Maker> makers[] = {
    {"hello", hello},     {"live", live},       {"updated", updated}, {"closed", closed},
    {"focused", focused}, {"blurred", blurred}, {"minimized", minimized}, {"active", active},
    {"startup", startup}, {"moved", moved},     {"adopted", adopted}, {"error", error},
};

}  // namespace

std::optional<BridgeEvent> BridgeEvent::fromJson(const base::JsonValue& object) {
  std::optional<std::string> type = object.get<std::string>("type");
  if (!type) return std::nullopt;
  for (const auto& [name, make] : makers) {
    if (name == *type) return make(object);
  }
  return std::nullopt;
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
