#pragma once

// The bridge's frames in both directions: what a frame's body says (an event,
// and the profile identity a "hello" announces) and the frame of a command.
// This is where a browser's page keys and identities are checked: what
// decoding yields holds only checked types. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/ProfileIdentity.hpp"
#include "SidebarCore/RefusedInput.hpp"

namespace sidebar::BridgeWire {

using Event = BridgeEvent;

struct Incoming {
  // None when the body is not JSON, not an object, no known event, or names
  // an unusable page key.
  std::optional<Event> event;
  // The "profile" of a hello when it is a lower-case UUID.
  std::optional<ProfileIdentity> helloProfile;
  // What the peer sent that could not be used: a page key (the event is then
  // none), a hello's "profile" string (the hello itself stands), or the
  // whole frame when it is no JSON (invalid UTF-8, say), with the reason.
  std::optional<RefusedInput> refused;
};

// A lone UTF-16 surrogate escaped in a string ("\ud800" with no partner),
// which JavaScript's JSON.stringify writes for a page title that holds one,
// is read as U+FFFD, so such a title costs one character, not the event.
Incoming decode(std::string_view body);

// The 4-byte native-order length of `json`, then `json`.
std::string frame(std::string_view json);

}  // namespace sidebar::BridgeWire
