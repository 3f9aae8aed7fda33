#include "SidebarCore/BridgeCommand.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace sidebar {

namespace {

template <class... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};
template <class... Fns>
Overloaded(Fns...) -> Overloaded<Fns...>;

nlohmann::json typed(const char* type) { return nlohmann::json{{"type", type}}; }

}  // namespace

std::string BridgeCommand::key() const {
  return std::visit(Overloaded{
                        [](const Open& c) { return c.key; },
                        [](const Close& c) { return c.key; },
                        [](const Navigate& c) { return c.key; },
                        [](const Go& c) { return c.key; },
                        [](const Place& c) { return c.key; },
                        [](const auto&) { return std::string(); },
                    },
                    command);
}

nlohmann::json BridgeCommand::json() const {
  return std::visit(
      Overloaded{
          [](const Open& c) {
            nlohmann::json j = typed("open");
            j["key"] = c.key;
            j["url"] = c.url;
            if (c.bounds) j["bounds"] = rect(*c.bounds);
            return j;
          },
          [](const Close& c) {
            nlohmann::json j = typed("close");
            j["key"] = c.key;
            return j;
          },
          [](const Navigate& c) {
            nlohmann::json j = typed("navigate");
            j["key"] = c.key;
            j["action"] = std::string(rawValue(c.action));
            return j;
          },
          [](const Go& c) {
            nlohmann::json j = typed("go");
            j["key"] = c.key;
            j["url"] = c.url;
            return j;
          },
          [](const Place& c) {
            nlohmann::json j = typed("place");
            j["key"] = c.key;
            j["bounds"] = rect(c.bounds);
            return j;
          },
          [](const Pause& c) {
            nlohmann::json j = typed("pause");
            j["keys"] = c.keys;
            return j;
          },
          [](const Resume& c) {
            nlohmann::json j = typed("resume");
            nlohmann::json bounds = nlohmann::json::object();
            for (const auto& [key, frame] : c.bounds) bounds[key] = rect(frame);
            j["bounds"] = std::move(bounds);
            if (c.focus) j["focus"] = *c.focus;
            return j;
          },
          [](const Fit& c) {
            nlohmann::json j = typed("fit");
            j["bounds"] = rect(c.bounds);
            return j;
          },
          [](const Ping&) { return typed("ping"); },
          [](const Refused& c) {
            nlohmann::json j = typed("refused");
            j["message"] = c.message;
            return j;
          },
      },
      command);
}

nlohmann::json BridgeCommand::rect(const base::Rect& r) {
  double left = std::min(r.x(), r.x() + r.width());
  double top = std::min(r.y(), r.y() + r.height());
  return nlohmann::json{{"left", left},
                        {"top", top},
                        {"width", std::abs(r.width())},
                        {"height", std::abs(r.height())}};
}

}  // namespace sidebar
