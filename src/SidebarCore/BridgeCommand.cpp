/*
 * Turns a command into the JSON text a browser reads and finds the page key it concerns. Both
 * methods visit the variant with a set of lambdas, one chosen per case. text() writes straight to
 * a stream that does no sorting here, so each case must emit its keys in alphabetical order by
 * hand, with "type" placed among them.
 */
#include "SidebarCore/BridgeCommand.hpp"

#include <algorithm>
#include <cmath>

#include "Base/JsonStream.hpp"

namespace sidebar {

namespace {

// Merges several lambdas into one callable; the using declaration brings all their call operators
// into one overload set, from which std::visit picks by the case's type.
template <class... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};
// Lets the template arguments be deduced from the lambdas in the braces.
template <class... Fns>
Overloaded(Fns...) -> Overloaded<Fns...>;

}  // namespace

std::string BridgeCommand::key() const {
  // The lambda taking auto matches every case, but a lambda naming the exact type is preferred, so
  // only cases without a page key reach the empty string.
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

base::Result<std::string> BridgeCommand::text() const {
  base::JsonStream out;
  // Normalizes a rectangle with negative extents: x 100 and width -30 become left 70 and width 30,
  // the same area.
  auto rect = [&out](const base::Rect& r) {
    out.beginObject();
    out.key("height");
    out.value(std::abs(r.height()));
    out.key("left");
    out.value(std::min(r.x(), r.x() + r.width()));
    out.key("top");
    out.value(std::min(r.y(), r.y() + r.height()));
    out.key("width");
    out.value(std::abs(r.width()));
    out.endObject();
  };
  auto field = [&out](std::string_view name, std::string_view value) {
    out.key(name);
    out.value(value);
  };
  out.beginObject();
  // There is no catch-all lambda here, so a case added to the variant fails to compile until it
  // gets its own form.
  std::visit(Overloaded{
                 [&](const Open& c) {
                   // The key is written only when there is a value, so an absent rectangle leaves
                   // no null behind.
                   if (c.bounds) {
                     out.key("bounds");
                     rect(*c.bounds);
                   }
                   field("key", c.key);
                   field("type", "open");
                   field("url", c.url);
                 },
                 [&](const Close& c) {
                   field("key", c.key);
                   field("type", "close");
                 },
                 [&](const Navigate& c) {
                   field("action", rawValue(c.action));
                   field("key", c.key);
                   field("type", "navigate");
                 },
                 [&](const Go& c) {
                   field("key", c.key);
                   field("type", "go");
                   field("url", c.url);
                 },
                 [&](const Place& c) {
                   out.key("bounds");
                   rect(c.bounds);
                   field("key", c.key);
                   field("type", "place");
                 },
                 [&](const Pause& c) {
                   out.key("keys");
                   out.beginArray();
                   for (const std::string& key : c.keys) out.value(key);
                   out.endArray();
                   field("type", "pause");
                 },
                 [&](const Resume& c) {
                   out.key("bounds");
                   out.beginObject();
                   for (const auto& [key, frame] : c.bounds) {  // a std::map: sorted
                     out.key(key);
                     rect(frame);
                   }
                   out.endObject();
                   if (c.focus) field("focus", *c.focus);
                   field("type", "resume");
                 },
                 [&](const Fit& c) {
                   out.key("bounds");
                   rect(c.bounds);
                   field("type", "fit");
                 },
                 [&](const Ping&) { field("type", "ping"); },
                 [&](const Refused& c) {
                   field("message", c.message);
                   field("type", "refused");
                 },
             },
             command);
  out.endObject();
  // Checked once after everything is written, so no case has to test its own numbers; the partial
  // text is discarded on failure.
  if (out.failed()) return base::Result<std::string>::failure("a number that is not finite has no JSON form");
  return std::move(out).text();
}

}  // namespace sidebar
